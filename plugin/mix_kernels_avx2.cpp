// The mixing kernels on eight frames at a time (AVX2), for processors that have it; the kernel
// layer (mix_kernels.h) calls them when kernels::avx2For(frames). Each computes exactly what its
// four-frame form computes, operation for operation on every frame: this file is built without
// fused multiply-adds and without contracting a multiply and an add into one (-mno-fma
// -ffp-contract=off), and the peaks are maxima, which do not depend on the order in which the
// frames are taken. Outputs and meter peaks are therefore the same bits on both paths.
#include "plugin/mix_kernels.h"

#if TM1_AVX2_KERNELS

#include <immintrin.h>

namespace kernels {
namespace avx2 {

namespace {

// Every bit except the sign bit is set, so an AND with it gives the absolute value of each lane:
// -0.75 becomes 0.75.
inline __m256 magnitudeMask() { return _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff)); }

// The larger of peak and the largest of eight magnitudes that are not NaN.
inline float maxLane8(__m256 lanes, float peak) {
  // The upper four lanes are folded onto the lower four, and maxLane then reduces those four
  // together with peak.
  return maxLane(_mm_max_ps(_mm256_castps256_ps128(lanes), _mm256_extractf128_ps(lanes, 1)), peak);
}

// The running maxima of a mix, eight frames at a time.
struct PeakLanes8 {
  // Zero is the neutral start for maxima of magnitudes: if no block of eight is mixed, raise()
  // leaves a non-negative peak as it was.
  __m256 inL = _mm256_setzero_ps(), inR = _mm256_setzero_ps();
  __m256 outL = _mm256_setzero_ps(), outR = _mm256_setzero_ps();

  // i is the absolute frame index, and eight frames from it must be readable in both inputs and
  // writable in both outputs. Nothing needs to be aligned, since the loads and stores are the
  // unaligned forms.
  TM1_ALWAYS_INLINE void mix(const float* left, const float* right, float* outLeft,
                             float* outRight, int i, __m256 gain) {
    const __m256 magnitude = magnitudeMask();
    // Both channels are loaded before either output is written, so an output may be the same
    // buffer as its input.
    const __m256 l = _mm256_loadu_ps(left + i), r = _mm256_loadu_ps(right + i);
    const __m256 ol = _mm256_mul_ps(l, gain), orr = _mm256_mul_ps(r, gain);
    _mm256_storeu_ps(outLeft + i, ol);
    _mm256_storeu_ps(outRight + i, orr);
    // The operand order matters: the max instruction returns its second operand when either one is
    // NaN. With the running maximum second, a NaN sample leaves that lane's maximum unchanged;
    // swapped, the NaN would replace it.
    inL = _mm256_max_ps(_mm256_and_ps(l, magnitude), inL);
    inR = _mm256_max_ps(_mm256_and_ps(r, magnitude), inR);
    outL = _mm256_max_ps(_mm256_and_ps(ol, magnitude), outL);
    outR = _mm256_max_ps(_mm256_and_ps(orr, magnitude), outR);
  }
  // Left and right share one peak per side, so the channels are merged before the lanes are
  // reduced. The peaks passed in take part in the maximum and can only grow, which lets callers
  // chain this with the four-frame step and the tail.
  TM1_ALWAYS_INLINE void raise(float& inPeak, float& outPeak) const {
    inPeak = maxLane8(_mm256_max_ps(inL, inR), inPeak);
    outPeak = maxLane8(_mm256_max_ps(outL, outR), outPeak);
  }
};

// The frames after the last whole eight, frame by frame, as the four-frame forms' tails do.
template <typename Gain>
TM1_ALWAYS_INLINE void mixTail(const float* left, const float* right, float* outLeft,
                               float* outRight, int i, int frames, const Gain& gainAt,
                               float& inPeak, float& outPeak) {
  // Continues at the caller's i, so gainAt receives the same absolute frame index that the vector
  // loops used. If i has already reached frames, nothing is written and the peaks stay as they
  // are.
  for (; i < frames; ++i) {
    const float gain = gainAt(i);
    const float l = left[i], r = right[i];
    outLeft[i] = l * gain;
    outRight[i] = r * gain;
    inPeak = raisePeak(raisePeak(inPeak, l), r);
    outPeak = raisePeak(raisePeak(outPeak, outLeft[i]), outRight[i]);
  }
}

}  // namespace

float peakOf(const float* samples, int count, float peak) {
  int i = 0;
  const __m256 magnitude = magnitudeMask();
  // Both accumulators start from the incoming peak, so the maxima can only rise from it. Having
  // two lets the pair of max operations in a pass run independently of each other.
  __m256 acc0 = _mm256_set1_ps(peak), acc1 = acc0;
  for (; i + 16 <= count; i += 16) {
    acc0 = _mm256_max_ps(_mm256_and_ps(_mm256_loadu_ps(samples + i), magnitude), acc0);
    acc1 = _mm256_max_ps(_mm256_and_ps(_mm256_loadu_ps(samples + i + 8), magnitude), acc1);
  }
  peak = maxLane8(_mm256_max_ps(acc0, acc1), peak);
  // Up to fifteen samples are left here, as there is no eight-sample step in between; a count
  // below sixteen is handled entirely by this loop.
  for (; i < count; ++i) peak = raisePeak(peak, samples[i]);
  return peak;
}

void writeRun(float* out, int frames, float value, float distance, const float* powers) {
  int j = 0;
  const __m256 v = _mm256_set1_ps(value), d = _mm256_set1_ps(distance);
  // Each output is value + distance * powers[j]: with value 0.2, distance 0.8 and a power of 0.5
  // it is 0.6. The multiply and the add stay separate so that both round as in the four-frame
  // form.
  for (; j + 8 <= frames; j += 8)
    _mm256_storeu_ps(out + j, _mm256_add_ps(v, _mm256_mul_ps(d, _mm256_loadu_ps(powers + j))));
  // The rest four at a time, as the four-frame form ends: up to three frames past the run.
  const __m128 v4 = _mm_set1_ps(value), d4 = _mm_set1_ps(distance);
  // Both out and powers need room up to the next multiple of four. With 13 frames, the loop above
  // covers 0 to 7, and this one handles 8 to 11 and 12 to 15, reading and writing three entries
  // past the end.
  for (; j < frames; j += 4)
    _mm_storeu_ps(out + j, _mm_add_ps(v4, _mm_mul_ps(d4, _mm_loadu_ps(powers + j))));
}

// Because one gain holds for the whole block, only input magnitudes are tracked and the output
// peak is derived from them at the end. The steps shrink from sixteen to eight, four and one: 31
// frames are taken as 16 + 8 + 4 + 3.
void applyOneGain(const float* left, const float* right, float* outLeft, float* outRight,
                  int frames, float gain, float& inputPeak, float& outputPeak) {
  // Starts at zero and not at inputPeak, because the output peak is computed from this value: an
  // older, louder input peak must not be scaled by this block's gain.
  float peak = 0;
  int i = 0;
  const __m256 magnitude = magnitudeMask();
  const __m256 vGain = _mm256_set1_ps(gain);
  __m256 inL = _mm256_setzero_ps(), inR = inL, inL2 = inL, inR2 = inL;
  // Sixteen frames a pass on two sets of maxima, so that no maximum waits for the one before.
  for (; i + 16 <= frames; i += 16) {
    const __m256 l = _mm256_loadu_ps(left + i), r = _mm256_loadu_ps(right + i);
    const __m256 l2 = _mm256_loadu_ps(left + i + 8), r2 = _mm256_loadu_ps(right + i + 8);
    _mm256_storeu_ps(outLeft + i, _mm256_mul_ps(l, vGain));
    _mm256_storeu_ps(outRight + i, _mm256_mul_ps(r, vGain));
    _mm256_storeu_ps(outLeft + i + 8, _mm256_mul_ps(l2, vGain));
    _mm256_storeu_ps(outRight + i + 8, _mm256_mul_ps(r2, vGain));
    inL = _mm256_max_ps(_mm256_and_ps(l, magnitude), inL);
    inR = _mm256_max_ps(_mm256_and_ps(r, magnitude), inR);
    inL2 = _mm256_max_ps(_mm256_and_ps(l2, magnitude), inL2);
    inR2 = _mm256_max_ps(_mm256_and_ps(r2, magnitude), inR2);
  }
  // Runs at most once, since fewer than sixteen frames remain; it reuses the first set of maxima.
  for (; i + 8 <= frames; i += 8) {
    const __m256 l = _mm256_loadu_ps(left + i), r = _mm256_loadu_ps(right + i);
    _mm256_storeu_ps(outLeft + i, _mm256_mul_ps(l, vGain));
    _mm256_storeu_ps(outRight + i, _mm256_mul_ps(r, vGain));
    inL = _mm256_max_ps(_mm256_and_ps(l, magnitude), inL);
    inR = _mm256_max_ps(_mm256_and_ps(r, magnitude), inR);
  }
  peak = maxLane8(_mm256_max_ps(_mm256_max_ps(inL, inR), _mm256_max_ps(inL2, inR2)), peak);
  if (i + 4 <= frames) {
    const __m128 magnitude4 = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    const __m128 l = _mm_loadu_ps(left + i), r = _mm_loadu_ps(right + i);
    const __m128 g = _mm_set1_ps(gain);
    _mm_storeu_ps(outLeft + i, _mm_mul_ps(l, g));
    _mm_storeu_ps(outRight + i, _mm_mul_ps(r, g));
    peak = maxLane(_mm_max_ps(_mm_and_ps(l, magnitude4), _mm_and_ps(r, magnitude4)), peak);
    i += 4;
  }
  for (; i < frames; ++i) {
    const float l = left[i], r = right[i];
    outLeft[i] = l * gain;
    outRight[i] = r * gain;
    peak = raisePeak(raisePeak(peak, l), r);
  }
  // Scaling the largest magnitude gives the same bits as the largest scaled magnitude, because
  // rounding a product with a fixed non-negative factor preserves order. The absolute value keeps
  // the peak positive for a negative gain: peak 0.5 and gain -2 give 1.
  const float outPeak = peak * std::fabs(gain);
  if (inputPeak < peak) inputPeak = peak;
  if (outputPeak < outPeak) outputPeak = outPeak;
}

void applyEnvelopeGains(const float* left, const float* right, float* outLeft, float* outRight,
                        int frames, const float* env, float dryPart, float wm, float& inputPeak,
                        float& outputPeak) {
  int i = 0;
  // The peaks are worked on in locals and written back once at the end. Through the float
  // references, each store to an output buffer could count as changing them and force a reload.
  float inPeak = inputPeak, outPeak = outputPeak;
  const __m256 vDry = _mm256_set1_ps(dryPart), vWm = _mm256_set1_ps(wm);
  PeakLanes8 peaks;
  for (; i + 8 <= frames; i += 8)
    peaks.mix(left, right, outLeft, outRight, i,
              gainOf(vDry, _mm256_loadu_ps(env + i), vWm));
  peaks.raise(inPeak, outPeak);
  // At most seven frames remain, so one four-frame step is enough and the tail gets three at most.
  if (i + 4 <= frames) {
    PeakLanes four;
    four.mix(left, right, outLeft, outRight, i,
             gainOf(_mm_set1_ps(dryPart), _mm_loadu_ps(env + i), _mm_set1_ps(wm)));
    four.raise(inPeak, outPeak);
    i += 4;
  }
  mixTail(left, right, outLeft, outRight, i, frames,
          [&](int k) { return gainOf(dryPart, env[k], wm); }, inPeak, outPeak);
  inputPeak = inPeak;
  outputPeak = outPeak;
}

// Like applyEnvelopeGains, but the envelope is computed on the fly as value + distance *
// powers[j], without a buffer. run must be at least 1, because the result reads powers[run - 1].
float mixMovingEnvelopeRun(const float* l0, const float* r0, float* ol0, float* or0, int run,
                           float value, float distance, const float* powers, float dryPart,
                           float wm, float& inPeak, float& outPeak) {
  int j = 0;
  const __m256 vDry = _mm256_set1_ps(dryPart), vWm = _mm256_set1_ps(wm);
  const __m256 v = _mm256_set1_ps(value), d = _mm256_set1_ps(distance);
  PeakLanes8 peaks;
  for (; j + 8 <= run; j += 8) {
    const __m256 e = _mm256_add_ps(v, _mm256_mul_ps(d, _mm256_loadu_ps(powers + j)));
    peaks.mix(l0, r0, ol0, or0, j, gainOf(vDry, e, vWm));
  }
  peaks.raise(inPeak, outPeak);
  if (j + 4 <= run) {
    const __m128 e = _mm_add_ps(_mm_set1_ps(value),
                                _mm_mul_ps(_mm_set1_ps(distance), _mm_loadu_ps(powers + j)));
    PeakLanes four;
    four.mix(l0, r0, ol0, or0, j, gainOf(_mm_set1_ps(dryPart), e, _mm_set1_ps(wm)));
    four.raise(inPeak, outPeak);
    j += 4;
  }
  mixTail(l0, r0, ol0, or0, j, run,
          [&](int k) { return gainOf(dryPart, value + distance * powers[k], wm); }, inPeak,
          outPeak);
  // The envelope level at the run's last frame, by the same formula as in the loops, so a caller
  // can carry on from it.
  return value + distance * powers[run - 1];
}

// Frames before first follow the first run, and those from first on follow the second, whose
// powers are indexed from its own start. first must not exceed frames, because the first loop is
// bounded by first alone.
void mixTwoRuns(const float* left, const float* right, float* outLeft, float* outRight, int frames,
                int first, float value1, float distance1, const float* powers1, float value2,
                float distance2, const float* powers2, float dryPart, float wm, float& inputPeak,
                float& outputPeak) {
  int i = 0;
  float inPeak = inputPeak, outPeak = outputPeak;
  const __m256 vDry = _mm256_set1_ps(dryPart), vWm = _mm256_set1_ps(wm);
  const __m256 v1 = _mm256_set1_ps(value1), d1 = _mm256_set1_ps(distance1);
  const __m256 v2 = _mm256_set1_ps(value2), d2 = _mm256_set1_ps(distance2);
  PeakLanes8 peaks;
  for (; i + 8 <= first; i += 8) {
    const __m256 e = _mm256_add_ps(v1, _mm256_mul_ps(d1, _mm256_loadu_ps(powers1 + i)));
    peaks.mix(left, right, outLeft, outRight, i, gainOf(vDry, e, vWm));
  }
  // Skipped when first is a multiple of eight, as i then equals first. Otherwise s lies between 1
  // and 7. The load of powers2 needs eight readable entries even if the second run is shorter:
  // first 15 and frames 16 leave it one frame.
  if (i < first && i + 8 <= frames) {
    // The eight frames across the boundary: the first run's s frames, then the second run's from
    // its start. Its powers come from powers2[0..7], moved up by s lanes (nothing before the
    // table is read); the first run's from a masked load that reads only its own frames.
    const int s = first - i;
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    // A lane is all ones where its index is below s. With first 11 and i 8, s is 3 and lanes 0 to
    // 2 belong to the first run.
    const __m256i firstRun = _mm256_cmpgt_epi32(_mm256_set1_epi32(s), lane);
    const __m256 p1 = _mm256_maskload_ps(powers1 + i, firstRun);
    // With s = 3 the indices are -3 to 4, so lanes 3 to 7 receive powers2[0] to powers2[4]. Only
    // the low three bits of an index count, so lanes 0 to 2 wrap round to entries 5 to 7, which
    // the blend below discards.
    const __m256 p2 = _mm256_permutevar8x32_ps(_mm256_loadu_ps(powers2),
                                               _mm256_sub_epi32(lane, _mm256_set1_epi32(s)));
    const __m256 e1 = _mm256_add_ps(v1, _mm256_mul_ps(d1, p1));
    const __m256 e2 = _mm256_add_ps(v2, _mm256_mul_ps(d2, p2));
    // The blend takes its second operand, e1, where the mask is set, and e2 elsewhere.
    const __m256 e = _mm256_blendv_ps(e2, e1, _mm256_castsi256_ps(firstRun));
    peaks.mix(left, right, outLeft, outRight, i, gainOf(vDry, e, vWm));
    i += 8;
  }
  if (i >= first) {
    for (; i + 8 <= frames; i += 8) {
      // i - first continues where the boundary block stopped: with first 11 and i 16 it starts at
      // powers2[5].
      const __m256 e =
          _mm256_add_ps(v2, _mm256_mul_ps(d2, _mm256_loadu_ps(powers2 + (i - first))));
      peaks.mix(left, right, outLeft, outRight, i, gainOf(vDry, e, vWm));
    }
  }
  peaks.raise(inPeak, outPeak);
  // The tail can still contain the boundary when the block across it did not fit. With first 11
  // and frames 13, frames 8 to 10 use the first run and 11 and 12 use powers2[0] and powers2[1],
  // hence the test on every frame.
  mixTail(left, right, outLeft, outRight, i, frames,
          [&](int k) {
            const float e = k < first ? value1 + distance1 * powers1[k]
                                      : value2 + distance2 * powers2[k - first];
            return gainOf(dryPart, e, wm);
          },
          inPeak, outPeak);
  inputPeak = inPeak;
  outputPeak = outPeak;
}

namespace {

// Gives mixMoving the envelope from a buffer. Both adapters offer at8 for eight frames from i and
// at for a single frame, and the two must agree for the vector loop and the tail to match.
struct BufferEnvelope8 {
  const float* env;
  __m256 at8(int i) const { return _mm256_loadu_ps(env + i); }
  float at(int i) const { return env[i]; }
};

// Computes the envelope from a run instead of a buffer. It holds only a reference, so the run must
// outlive it. A still run yields one constant for all lanes and its powers are not read.
struct RunEnvelope8 {
  const RunEnvelope& run;
  __m256 at8(int i) const {
    return run.still ? _mm256_set1_ps(run.stillValue)
                     : _mm256_add_ps(_mm256_set1_ps(run.value),
                                     _mm256_mul_ps(_mm256_set1_ps(run.distance),
                                                   _mm256_loadu_ps(run.powers + i)));
  }
  float at(int i) const { return run.at(i); }
};

// Mixes while the mix, dry and wet levels all move towards their targets along one shared table of
// powers. frames must be at least 1, since the final levels are read from the last power.
template <typename Envelope>
TM1_ALWAYS_INLINE void mixMoving(const float* left, const float* right, float* outLeft,
                                 float* outRight, int frames, const Envelope& envelope,
                                 const float* powers, MovingLevels& levels, float& inputPeak,
                                 float& outputPeak) {
  const float mt = levels.mixTarget, dt = levels.dryTarget, wt = levels.wetTarget;
  // The distances are measured from the target, so a power of 1 gives the current level and 0
  // gives the target. Moving from 1.0 to 0.5, a power of 0.5 gives 0.5 + 0.5 * 0.5 = 0.75.
  const float dm = levels.mix - mt, dd = levels.dry - dt, dw = levels.wet - wt;
  int i = 0;
  float inPeak = inputPeak, outPeak = outputPeak;
  const __m256 vmt = _mm256_set1_ps(mt), vdt = _mm256_set1_ps(dt), vwt = _mm256_set1_ps(wt);
  const __m256 vdm = _mm256_set1_ps(dm), vdd = _mm256_set1_ps(dd), vdw = _mm256_set1_ps(dw);
  PeakLanes8 peaks;
  for (; i + 8 <= frames; i += 8) {
    const __m256 p = _mm256_loadu_ps(powers + i);
    const __m256 m = _mm256_add_ps(vmt, _mm256_mul_ps(vdm, p));
    const __m256 d = _mm256_add_ps(vdt, _mm256_mul_ps(vdd, p));
    const __m256 w = _mm256_add_ps(vwt, _mm256_mul_ps(vdw, p));
    const __m256 gain = gainOf(dryPart(m, d), envelope.at8(i), wetPart(m, w));
    peaks.mix(left, right, outLeft, outRight, i, gain);
  }
  peaks.raise(inPeak, outPeak);
  mixTail(left, right, outLeft, outRight, i, frames,
          [&](int k) {
            const float p = powers[k];
            const float m = mt + dm * p, d = dt + dd * p, w = wt + dw * p;
            return gainOf(dryPart(m, d), envelope.at(k), wetPart(m, w));
          },
          inPeak, outPeak);
  // The levels of the last frame are stored back, so a following call starts from where this one
  // ended. The targets are left unchanged.
  const float last = powers[frames - 1];
  levels.mix = mt + dm * last;
  levels.dry = dt + dd * last;
  levels.wet = wt + dw * last;
  inputPeak = inPeak;
  outputPeak = outPeak;
}

}  // namespace

// levels is both input and output: the call advances it to the block's last frame.
void applyMovingLevels(const float* left, const float* right, float* outLeft, float* outRight,
                       int frames, const float* env, const float* powers, MovingLevels& levels,
                       float& inputPeak, float& outputPeak) {
  mixMoving(left, right, outLeft, outRight, frames, BufferEnvelope8{env}, powers, levels,
            inputPeak, outputPeak);
}

// The same mix without an envelope buffer. powers drives the levels, while the envelope uses the
// table inside its own run.
void mixMovingLevelsRun(const float* left, const float* right, float* outLeft, float* outRight,
                        int frames, const RunEnvelope& envelope, const float* powers,
                        MovingLevels& levels, float& inputPeak, float& outputPeak) {
  mixMoving(left, right, outLeft, outRight, frames, RunEnvelope8{envelope}, powers, levels,
            inputPeak, outputPeak);
}

}  // namespace avx2
}  // namespace kernels

#endif  // TM1_AVX2_KERNELS
