// The mixing kernels of the processing call: peaks, the settled-levels test, and both
// channels times a gain that is one value, a buffer of envelope values, or the smoother's closed
// form over one or two runs. Inline functions shared by the engine's sub-block paths; each works
// four frames at a time where the processor allows it.
//
// Each kernel reads a frame's (or four frames') inputs before it stores the outputs at the same
// index and never reads an index it has stored: outputs that are exactly the inputs (out[c] ==
// in[c], in-place processing) are safe. Outputs that overlap the inputs in any other way are not.
#pragma once

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__AVX2__)
#include <immintrin.h>
#endif

#if defined(__GNUC__)
#define TM1_ALWAYS_INLINE __attribute__((always_inline)) inline
#define TM1_UNLIKELY(x) __builtin_expect(!!(x), 0)
#else
#define TM1_ALWAYS_INLINE inline
#define TM1_UNLIKELY(x) (x)
#endif

namespace kernels {

// Which form of the kernels runs: the four-frame (SSE2) one everywhere, the eight-frame (AVX2)
// one where the processor has it and the build has it (TM1_AVX2_KERNELS). Chosen once, when the
// module is loaded, from the processor; TM1_KERNELS=sse2 in the environment keeps the four-frame
// form. Both give the same bits.
enum class KernelPath { kSse2, kAvx2 };
// The form in use.
KernelPath kernelPath();
// Switches the form (for tests and benchmarks, while nothing is processing); false, and nothing
// changed, when the processor or the build does not have it.
bool selectKernelPath(KernelPath path);
// Whether the processor and the build have the eight-frame form.
bool avx2Available();

namespace detail {
extern bool avx2Path;
}  // namespace detail

#if TM1_AVX2_KERNELS
// Below this many frames the four-frame form is as quick and needs no call.
constexpr int kAvx2MinFrames = 16;
TM1_ALWAYS_INLINE bool avx2For(int frames) {
  return frames >= kAvx2MinFrames && detail::avx2Path;
}
#endif

struct MovingLevels;
struct RunEnvelope;
namespace avx2 {
// The eight-frame forms (mix_kernels_avx2.cpp), called only when avx2For(frames).
float peakOf(const float* samples, int count, float peak);
void writeRun(float* out, int frames, float value, float distance, const float* powers);
void applyOneGain(const float* left, const float* right, float* outLeft, float* outRight,
                  int frames, float gain, float& inputPeak, float& outputPeak);
void applyEnvelopeGains(const float* left, const float* right, float* outLeft, float* outRight,
                        int frames, const float* env, float dryPart, float wm, float& inputPeak,
                        float& outputPeak);
float mixMovingEnvelopeRun(const float* l0, const float* r0, float* ol0, float* or0, int run,
                           float value, float distance, const float* powers, float dryPart,
                           float wm, float& inPeak, float& outPeak);
void mixTwoRuns(const float* left, const float* right, float* outLeft, float* outRight, int frames,
                int first, float value1, float distance1, const float* powers1, float value2,
                float distance2, const float* powers2, float dryPart, float wm, float& inputPeak,
                float& outputPeak);
void applyMovingLevels(const float* left, const float* right, float* outLeft, float* outRight,
                       int frames, const float* env, const float* powers, MovingLevels& levels,
                       float& inputPeak, float& outputPeak);
void mixMovingLevelsRun(const float* left, const float* right, float* outLeft, float* outRight,
                        int frames, const RunEnvelope& envelope, const float* powers,
                        MovingLevels& levels, float& inputPeak, float& outputPeak);
}  // namespace avx2

// A level target as the smoother may follow it: within the range the parameters give, 0 when
// it is not a number (the parameter side already keeps values in range; this is the last guard
// before audio).
inline float levelTarget(float target, float high) {
  if (!(target >= 0.0f)) return 0.0f;
  return target > high ? high : target;
}

// The mix of the gate, gain = (1 - mix) * dry + env * (wet * mix), as every path computes it:
// the dry part and the wet factor apart (settled levels compute them once), then the gain of an
// envelope value. The engine's output depends on this order of operations to the last bit.
TM1_ALWAYS_INLINE float dryPart(float mix, float dry) { return (1.0f - mix) * dry; }
TM1_ALWAYS_INLINE float wetPart(float mix, float wet) { return wet * mix; }
TM1_ALWAYS_INLINE float gainOf(float dryPart, float env, float wetPart) {
  return dryPart + env * wetPart;
}
#if defined(__SSE2__)
// The same for four frames.
TM1_ALWAYS_INLINE __m128 dryPart(__m128 mix, __m128 dry) {
  return _mm_mul_ps(_mm_sub_ps(_mm_set1_ps(1.0f), mix), dry);
}
TM1_ALWAYS_INLINE __m128 wetPart(__m128 mix, __m128 wet) { return _mm_mul_ps(wet, mix); }
TM1_ALWAYS_INLINE __m128 gainOf(__m128 dryPart, __m128 env, __m128 wetPart) {
  return _mm_add_ps(dryPart, _mm_mul_ps(env, wetPart));
}
#endif
#if defined(__AVX2__)
// The same for eight frames (in the kernels' AVX2 form, whose file alone is built for AVX2).
TM1_ALWAYS_INLINE __m256 dryPart(__m256 mix, __m256 dry) {
  return _mm256_mul_ps(_mm256_sub_ps(_mm256_set1_ps(1.0f), mix), dry);
}
TM1_ALWAYS_INLINE __m256 wetPart(__m256 mix, __m256 wet) { return _mm256_mul_ps(wet, mix); }
TM1_ALWAYS_INLINE __m256 gainOf(__m256 dryPart, __m256 env, __m256 wetPart) {
  return _mm256_add_ps(dryPart, _mm256_mul_ps(env, wetPart));
}
#endif

// The larger of peak and the largest magnitude among the samples; NaN samples are passed over.
// The maximum does not depend on the order in which the samples are taken, so it runs on four
// lanes at once with independent running maxima.
inline float peakOf(const float* samples, int count, float peak) {
  int i = 0;
#if TM1_AVX2_KERNELS
  if (avx2For(count)) return avx2::peakOf(samples, count, peak);
#endif
#if defined(__SSE2__)
  const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
  __m128 acc0 = _mm_set1_ps(peak), acc1 = acc0;
  for (; i + 8 <= count; i += 8) {
    // max(a, acc) answers acc when a is NaN.
    acc0 = _mm_max_ps(_mm_and_ps(_mm_loadu_ps(samples + i), magnitude), acc0);
    acc1 = _mm_max_ps(_mm_and_ps(_mm_loadu_ps(samples + i + 4), magnitude), acc1);
  }
  float lanes[8];
  _mm_storeu_ps(lanes, acc0);
  _mm_storeu_ps(lanes + 4, acc1);
  for (float lane : lanes) peak = peak < lane ? lane : peak;
#endif
  for (; i < count; ++i) {
    const float m = std::fabs(samples[i]);
    peak = peak < m ? m : peak;
  }
  return peak;
}

// The larger of peak and the magnitude of sample; a NaN sample leaves peak as it is.
inline float raisePeak(float peak, float sample) {
  const float m = std::fabs(sample);
  return peak < m ? m : peak;
}

#if defined(__SSE2__)
// The larger of peak and the largest of four magnitudes that are not NaN.
inline float maxLane(__m128 lanes, float peak) {
  lanes = _mm_max_ps(lanes, _mm_movehl_ps(lanes, lanes));
  lanes = _mm_max_ps(lanes, _mm_shuffle_ps(lanes, lanes, 0x55));
  const float lane = _mm_cvtss_f32(lanes);
  return peak < lane ? lane : peak;
}
#endif

#if defined(__SSE2__)
// The running maxima of a mix taken four frames at a time: one per stream, so that no frame's
// maximum waits for another's.
struct PeakLanes {
  __m128 inL = _mm_setzero_ps(), inR = _mm_setzero_ps();
  __m128 outL = _mm_setzero_ps(), outR = _mm_setzero_ps();

  // Frames i..i+3 of both channels times gain, stored, and the maxima raised (max(a, acc)
  // answers acc when a is NaN).
  TM1_ALWAYS_INLINE void mix(const float* left, const float* right, float* outLeft,
                             float* outRight, int i, __m128 gain) {
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    const __m128 l = _mm_loadu_ps(left + i), r = _mm_loadu_ps(right + i);
    const __m128 ol = _mm_mul_ps(l, gain), orr = _mm_mul_ps(r, gain);
    _mm_storeu_ps(outLeft + i, ol);
    _mm_storeu_ps(outRight + i, orr);
    inL = _mm_max_ps(_mm_and_ps(l, magnitude), inL);
    inR = _mm_max_ps(_mm_and_ps(r, magnitude), inR);
    outL = _mm_max_ps(_mm_and_ps(ol, magnitude), outL);
    outR = _mm_max_ps(_mm_and_ps(orr, magnitude), outR);
  }
  // The call's peaks raised by the maxima.
  TM1_ALWAYS_INLINE void raise(float& inPeak, float& outPeak) const {
    inPeak = maxLane(_mm_max_ps(inL, inR), inPeak);
    outPeak = maxLane(_mm_max_ps(outL, outR), outPeak);
  }
};
#endif

// Whether the three levels sit at their targets: each equal to it, or at the smoother's fixed
// point (one more step would change nothing; c is a finite coefficient).
inline bool levelsSettled(float m, float mt, float d, float dt, float w, float wt, float c) {
  return (m == mt || m + (mt - m) * c == m) && (d == dt || d + (dt - d) * c == d) &&
         (w == wt || w + (wt - w) * c == w);
}

// Both channels times one gain, raising the call's peaks. |x * gain| = |x| * |gain| exactly, and
// rounding keeps the order of products with one factor that is not negative, so the largest
// output magnitude is the largest input magnitude times |gain|. (An infinite input with a gain
// of 0 gives no number, which raises no peak, just as its output sample does not.)
inline void applyOneGain(const float* left, const float* right, float* outLeft, float* outRight,
                         int frames, float gain, float& inputPeak, float& outputPeak) {
  float peak = 0;
  int i = 0;
#if TM1_AVX2_KERNELS
  if (avx2For(frames)) {
    avx2::applyOneGain(left, right, outLeft, outRight, frames, gain, inputPeak, outputPeak);
    return;
  }
#endif
#if defined(__SSE2__)
  const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
  const __m128 vGain = _mm_set1_ps(gain);
  __m128 inL = _mm_setzero_ps(), inR = inL;
  #pragma GCC unroll 2
  for (; i + 4 <= frames; i += 4) {
    const __m128 l = _mm_loadu_ps(left + i), r = _mm_loadu_ps(right + i);
    _mm_storeu_ps(outLeft + i, _mm_mul_ps(l, vGain));
    _mm_storeu_ps(outRight + i, _mm_mul_ps(r, vGain));
    inL = _mm_max_ps(_mm_and_ps(l, magnitude), inL);
    inR = _mm_max_ps(_mm_and_ps(r, magnitude), inR);
  }
  peak = maxLane(_mm_max_ps(inL, inR), peak);
#endif
  for (; i < frames; ++i) {
    const float l = left[i], r = right[i];  // read before the store: outputs may be the inputs
    outLeft[i] = l * gain;
    outRight[i] = r * gain;
    peak = raisePeak(raisePeak(peak, l), r);
  }
  const float outPeak = peak * std::fabs(gain);
  if (inputPeak < peak) inputPeak = peak;
  if (outputPeak < outPeak) outputPeak = outPeak;
}

// Both channels times gainOf(dryPart, env[i], wm), frame by frame, raising the call's peaks (the
// levels sit at their targets; wm = wetGain * mix).
inline void applyEnvelopeGains(const float* left, const float* right, float* outLeft,
                               float* outRight, int frames, const float* env, float dryPart,
                               float wm, float& inputPeak, float& outputPeak) {
  int i = 0;
  float inPeak = inputPeak, outPeak = outputPeak;
#if TM1_AVX2_KERNELS
  if (avx2For(frames)) {
    avx2::applyEnvelopeGains(left, right, outLeft, outRight, frames, env, dryPart, wm, inputPeak,
                             outputPeak);
    return;
  }
#endif
#if defined(__SSE2__)
  const __m128 vDry = _mm_set1_ps(dryPart), vWm = _mm_set1_ps(wm);
  PeakLanes peaks;
  for (; i + 4 <= frames; i += 4)
    peaks.mix(left, right, outLeft, outRight, i,
              gainOf(vDry, _mm_loadu_ps(env + i), vWm));
  peaks.raise(inPeak, outPeak);
#endif
  for (; i < frames; ++i) {
    const float gain = gainOf(dryPart, env[i], wm);
    const float l = left[i], r = right[i];
    outLeft[i] = l * gain;
    outRight[i] = r * gain;
    inPeak = raisePeak(raisePeak(inPeak, l), r);
    outPeak = raisePeak(raisePeak(outPeak, outLeft[i]), outRight[i]);
  }
  inputPeak = inPeak;
  outputPeak = outPeak;
}

// One run of a steady sub-block, or its part: frame j at value + distance * powers[j] (powers
// from the run's frame count on), the levels at their targets (dryPart and wm = wetPart of
// them). Writes both outputs, raises the peaks and answers the envelope at the last frame: what
// renderEnvelope's run followed by mixSubBlock give.
TM1_ALWAYS_INLINE float mixSteadyRun(const float* l0, const float* r0, float* ol0, float* or0,
                                     int run, float value, float distance, const float* powers,
                                     float dryPart, float wm, float& inPeak, float& outPeak) {
  if (distance == 0 || powers[0] == 0) {
    // The run stands still: one gain for all of it.
    const float e = value + distance * powers[0];
    applyOneGain(l0, r0, ol0, or0, run, gainOf(dryPart, e, wm), inPeak, outPeak);
    return e;
  }
  // The envelope's closed form (see renderEnvelope) and the mix, frame by frame together.
  int j = 0;
#if TM1_AVX2_KERNELS
  if (avx2For(run))
    return avx2::mixMovingEnvelopeRun(l0, r0, ol0, or0, run, value, distance, powers, dryPart, wm,
                                      inPeak, outPeak);
#endif
#if defined(__SSE2__)
  const __m128 vDry = _mm_set1_ps(dryPart), vWm = _mm_set1_ps(wm);
  const __m128 v = _mm_set1_ps(value), d = _mm_set1_ps(distance);
  PeakLanes peaks;
  #pragma GCC unroll 2
  for (; j + 4 <= run; j += 4) {
    const __m128 e = _mm_add_ps(v, _mm_mul_ps(d, _mm_loadu_ps(powers + j)));
    peaks.mix(l0, r0, ol0, or0, j, gainOf(vDry, e, vWm));
  }
  peaks.raise(inPeak, outPeak);
#endif
  for (; j < run; ++j) {
    const float gain = gainOf(dryPart, value + distance * powers[j], wm);
    const float l = l0[j], r = r0[j];
    ol0[j] = l * gain;
    or0[j] = r * gain;
    inPeak = raisePeak(raisePeak(inPeak, l), r);
    outPeak = raisePeak(raisePeak(outPeak, ol0[j]), or0[j]);
  }
  return value + distance * powers[run - 1];
}

// Frames 0..frames-1 of a smoother run into out: value + distance * powers[j]. The last
// four-frame store may reach up to three frames past the run (out and powers have room); what
// follows writes over them.
TM1_ALWAYS_INLINE void writeRun(float* out, int frames, float value, float distance,
                                const float* powers) {
  int j = 0;
#if TM1_AVX2_KERNELS
  if (avx2For(frames)) {
    avx2::writeRun(out, frames, value, distance, powers);
    return;
  }
#endif
#if defined(__SSE2__)
  const __m128 v = _mm_set1_ps(value), d = _mm_set1_ps(distance);
  for (; j < frames; j += 4)
    _mm_storeu_ps(out + j, _mm_add_ps(v, _mm_mul_ps(d, _mm_loadu_ps(powers + j))));
#else
  for (; j < frames; ++j) out[j] = value + distance * powers[j];
#endif
}

// Two smoother runs one after the other, mixed with the levels at their targets: frame j at
// value1 + distance1 * powers1[j] for j below first, at value2 + distance2 * powers2[j - first]
// from first on (0 < first < frames). What writeRun for each run into env (frames + 3 long)
// followed by applyEnvelopeGains gives; the eight-frame form computes the frame that straddles
// the runs' boundary in one pass, without the buffer.
TM1_ALWAYS_INLINE void mixTwoRuns(const float* left, const float* right, float* outLeft,
                                  float* outRight, int frames, int first, float value1,
                                  float distance1, const float* powers1, float value2,
                                  float distance2, const float* powers2, float* env,
                                  float dryPart, float wm, float& inputPeak, float& outputPeak) {
#if TM1_AVX2_KERNELS
  if (avx2For(frames)) {
    avx2::mixTwoRuns(left, right, outLeft, outRight, frames, first, value1, distance1, powers1,
                     value2, distance2, powers2, dryPart, wm, inputPeak, outputPeak);
    return;
  }
#endif
  writeRun(env, first, value1, distance1, powers1);
  writeRun(env + first, frames - first, value2, distance2, powers2);
  applyEnvelopeGains(left, right, outLeft, outRight, frames, env, dryPart, wm, inputPeak,
                     outputPeak);
}

// Both channels times a gain whose levels move toward their targets, in the smoother's closed
// form: level x, which started its run at x0, lies at frame j of these frames at target + (x0 -
// target) * powers[j], powers taken from the run's frame count on, powers[k] = (1 -
// levelCoeff)^(k + 1) (equal to k + 1 steps of x += (target - x) * levelCoeff up to float
// rounding, and with no frame waiting for the one before it), mixed by gainOf. Raises the peaks and leaves the levels at their values of the last frame.
struct MovingLevels {
  float mix, mixTarget, dry, dryTarget, wet, wetTarget;
};
// The mix with moving levels for any envelope: envelope.at4(i) gives frames i..i+3 of it and
// envelope.at(i) frame i. The levels, the mix, the peaks and the levels left at the last frame
// are the same whichever envelope is mixed.
template <typename Envelope>
TM1_ALWAYS_INLINE void mixMovingLevels(const float* left, const float* right, float* outLeft,
                                       float* outRight, int frames, const Envelope& envelope,
                                       const float* powers, MovingLevels& levels,
                                       float& inputPeak, float& outputPeak) {
  const float mt = levels.mixTarget, dt = levels.dryTarget, wt = levels.wetTarget;
  const float dm = levels.mix - mt, dd = levels.dry - dt, dw = levels.wet - wt;
  int i = 0;
  float inPeak = inputPeak, outPeak = outputPeak;
#if defined(__SSE2__)
  const __m128 vmt = _mm_set1_ps(mt), vdt = _mm_set1_ps(dt), vwt = _mm_set1_ps(wt);
  const __m128 vdm = _mm_set1_ps(dm), vdd = _mm_set1_ps(dd), vdw = _mm_set1_ps(dw);
  PeakLanes peaks;
  #pragma GCC unroll 2
  for (; i + 4 <= frames; i += 4) {
    const __m128 p = _mm_loadu_ps(powers + i);
    const __m128 m = _mm_add_ps(vmt, _mm_mul_ps(vdm, p));
    const __m128 d = _mm_add_ps(vdt, _mm_mul_ps(vdd, p));
    const __m128 w = _mm_add_ps(vwt, _mm_mul_ps(vdw, p));
    const __m128 gain = gainOf(dryPart(m, d), envelope.at4(i), wetPart(m, w));
    peaks.mix(left, right, outLeft, outRight, i, gain);
  }
  peaks.raise(inPeak, outPeak);
#endif
  for (; i < frames; ++i) {
    const float p = powers[i];
    const float m = mt + dm * p, d = dt + dd * p, w = wt + dw * p;
    const float gain = gainOf(dryPart(m, d), envelope.at(i), wetPart(m, w));
    const float l = left[i], r = right[i];
    outLeft[i] = l * gain;
    outRight[i] = r * gain;
    inPeak = raisePeak(raisePeak(inPeak, l), r);
    outPeak = raisePeak(raisePeak(outPeak, outLeft[i]), outRight[i]);
  }
  const float last = powers[frames - 1];
  levels.mix = mt + dm * last;
  levels.dry = dt + dd * last;
  levels.wet = wt + dw * last;
  inputPeak = inPeak;
  outputPeak = outPeak;
}

// An envelope already rendered into a buffer.
struct BufferEnvelope {
  const float* env;
#if defined(__SSE2__)
  __m128 at4(int i) const { return _mm_loadu_ps(env + i); }
#endif
  float at(int i) const { return env[i]; }
};

// The envelope of one smoother run: value + distance * powers[j] (one value for the run when it
// stands still).
struct RunEnvelope {
  float value, distance, stillValue;
  const float* powers;
  bool still;
  RunEnvelope(float value, float distance, const float* powers)
      : value(value), distance(distance), stillValue(value + distance * powers[0]),
        powers(powers), still(distance == 0 || powers[0] == 0) {}
#if defined(__SSE2__)
  __m128 at4(int i) const {
    return still ? _mm_set1_ps(stillValue)
                 : _mm_add_ps(_mm_set1_ps(value),
                              _mm_mul_ps(_mm_set1_ps(distance), _mm_loadu_ps(powers + i)));
  }
#endif
  float at(int i) const { return still ? stillValue : value + distance * powers[i]; }
};

inline void applyMovingLevels(const float* left, const float* right, float* outLeft,
                              float* outRight, int frames, const float* env, const float* powers,
                              MovingLevels& levels, float& inputPeak, float& outputPeak) {
  if (frames < 1) return;
#if TM1_AVX2_KERNELS
  if (avx2For(frames)) {
    avx2::applyMovingLevels(left, right, outLeft, outRight, frames, env, powers, levels,
                            inputPeak, outputPeak);
    return;
  }
#endif
  mixMovingLevels(left, right, outLeft, outRight, frames, BufferEnvelope{env}, powers, levels,
                  inputPeak, outputPeak);
}

// mixSteadyRun with the levels moving: frame j's envelope at value + distance * envPowers[j]
// (one value for the run when it stands still), the levels as in applyMovingLevels. Answers the
// envelope at the last frame: what renderEnvelope's run followed by mixSubBlock give.
TM1_ALWAYS_INLINE float mixMovingRun(const float* left, const float* right, float* outLeft,
                                     float* outRight, int frames, float value, float distance,
                                     const float* envPowers, const float* levelPowers,
                                     MovingLevels& levels, float& inputPeak, float& outputPeak) {
  const RunEnvelope envelope(value, distance, envPowers);
#if TM1_AVX2_KERNELS
  if (avx2For(frames)) {
    avx2::mixMovingLevelsRun(left, right, outLeft, outRight, frames, envelope, levelPowers,
                             levels, inputPeak, outputPeak);
    return envelope.at(frames - 1);
  }
#endif
  mixMovingLevels(left, right, outLeft, outRight, frames, envelope, levelPowers, levels,
                  inputPeak, outputPeak);
  return envelope.at(frames - 1);
}

}  // namespace kernels
