// What the control factory builds into: the window's size and frame, the effect whose parameters
// the controls show, the editor's two hooks for menus and meters, and the lists of what the skin
// built (kept for the editor that uses them). The skin-built editor (xmlGuiEditor) is one; the
// factory knows nothing else of it.
#pragma once

#include <cstdint>

#include "base/growable_array.h"
#include "skin/skin_locator.h"

class AudioEffect;
class CDisplay;
class CParamDisplayLink;
namespace VSTGUI {
class CBitmap;
class CControlListener;
class COptionMenu;
class CFrame;
class CView;
class CVuMeter;
struct CRect;
}  // namespace VSTGUI

// One preset setting of a wizard menu.
struct WizardEntry {
  int16_t wizardNumber;
  int16_t presetNumber;
  int32_t parameterIndex;
  float value;
};
static_assert(sizeof(WizardEntry) == 12, "wizard entries are 12 bytes");

// A redraw link: views with the target id are redrawn when the source id changes.
struct UpdatePair {
  int32_t source;
  int32_t target;
};

class SkinTarget {
 public:
  // Control ids the skin engine reserves.
  static constexpr long kHoverDisplayId = 980;
  static constexpr long kSkinSelectorId = 999;
  static constexpr long kFirstWizardId = 1000;
  static constexpr long kLastWizardId = 1003;
  static constexpr long kFirstAboutId = 1020;
  static constexpr int kMaxAboutViews = 4;

  // The frame the background element built, or null.
  virtual VSTGUI::CFrame* skinFrame() const = 0;
  // The window's size, as a background-only load reads it.
  virtual void setWindowSize(short width, short height) = 0;
  // The frame of size in parentWindow, built by the first call of a load. Null when the host's
  // window keeps another size: the load stops there.
  virtual VSTGUI::CFrame* openFrame(const VSTGUI::CRect& size, void* parentWindow) = 0;
  // The effect whose parameters the controls show (may be null), and how many it has: ids below
  // that count are parameters.
  virtual AudioEffect* skinEffect() = 0;
  virtual long parameterCount() const = 0;
  // The listener of every control built.
  virtual VSTGUI::CControlListener* controlListener() = 0;
  // Fills an option menu written without entries.
  virtual void fillOptionMenu(VSTGUI::COptionMenu* menu, long id) = 0;
  // A vumeter element built a meter (it is in the frame already).
  virtual void onMeterCreated(long id, VSTGUI::CVuMeter* meter) = 0;

 protected:
  ~SkinTarget() = default;

  // What the skin built (rebuilt at every open; dead after close).
  VSTGUI::CBitmap* skinBackground = nullptr;
  GrowableArray<CParamDisplayLink*> linkDisplays;
  GrowableArray<UpdatePair> updatePairs;
  GrowableArray<int32_t> steppedIds;
  int32_t wizardCount = 0;
  // Doubling as it grows: a wizard file of 4 MB holds some 150 000 settings, which the usual +16
  // step would copy again and again.
  GrowableArray<WizardEntry> wizardEntries{32, 2, 0};
  int32_t aboutCount = 0;
  VSTGUI::CView* aboutViews[kMaxAboutViews] = {};
  // The skins found in the skins folder (locateSkin fills it at every load).
  GrowableArray<SkinName> skinNames;
  CDisplay* hoverDisplay = nullptr;
  double lockSwitch = 0;

 private:
  friend struct SkinBuild;  // the control factory fills the lists above
};
