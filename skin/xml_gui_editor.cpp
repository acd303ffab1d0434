#include "skin/xml_gui_editor.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/settings.h"
#include "base/xml_reader.h"
#include "controls/cdisplay.h"
#include "controls/cmessagepanel.h"
#include "controls/cparamdisplaylink.h"
#include "host/gui/ccontrolstyle.h"
#include "host/gui/cframe.h"
#include "host/gui/coptionmenu.h"
#include "host/platform/message_box.h"
#include "host/vst/audioeffectx.h"
#include "skin/same_name.h"
#include "skin/editor_scale.h"
#include "skin/skin_build.h"
#include "skin/skin_locator.h"

using namespace VSTGUI;

namespace {

CControl* controlAt(CFrame* frame, long index) {
  return dynamic_cast<CControl*>(frame->getView(index));
}

long entryCount(CControl* control) {
  COptionMenu* menu = dynamic_cast<COptionMenu*>(control);
  return menu ? menu->getNbEntries() : 0;
}

// The entry index that shows value v in a stepped menu of count entries.
float steppedValue(long count, float v) {
  return static_cast<float>(skinWhole(static_cast<double>(count - 1) * v + 0.5));
}

}  // namespace

// ---- Life

xmlGuiEditor::xmlGuiEditor(AudioEffect* effect)
    : AEffGUIEditor(effect), editorThread(std::this_thread::get_id()) {
  // Every skin bitmap is keyed on pure green: white with its red and blue taken away. The key is
  // the toolkit's one global colour; it is changed once, by the first editor built, so that
  // editors built at the same time in two threads (hosts that scan in parallel) do not race on it.
  static const bool keyedOnGreen = [] {
    kTransparentCColor.red = 0;
    kTransparentCColor.blue = 0;
    return true;
  }();
  (void)keyedOnGreen;
  lockSwitch = 0;
  // What this read reports waits for the first open (and goes to standard error now).
  MessageWindowScope messages(this);
  // The window size follows from the skin and the scale, both read now.
  scale = openScale = readEditorScale();
  loadSkin(nullptr, true);
  std::memcpy(windowSkin, loadedSkin, kMaxPath);
}

xmlGuiEditor::~xmlGuiEditor() {}

bool xmlGuiEditor::open(void* ptr) {
  MessageWindowScope messages(this);
  // The scale is read again: a new one is asked of the host where the frame is made.
  openScale = readEditorScale();
  editorThread = std::this_thread::get_id();
  if (frame) close();  // a host that opens twice gets one frame
  AEffGUIEditor::open(ptr);
  keptSkin[0] = '\0';
  clearBuildLists();
  // What other threads noted while the editor was closed is read afresh by the build.
  foreignChanges = 0;
  const double lockBefore = lockSwitch;
  sizeRefused = false;
  bool ok = loadSkin(ptr, false);
  if (sizeRefused) ok = buildWindowSizedSkin(ptr, lockBefore);
  redrawRead = 0;
  redrawWrite = 0;
  // What construction, an earlier closed time or this build reported.
  showNextMessage();
  return ok;
}

void xmlGuiEditor::clearBuildLists() {
  linkDisplays.clear();
  updatePairs.clear();
  steppedIds.clear();
  skinNames.clear();
  wizardEntries.clear();
  wizardCount = 0;
  aboutCount = 0;
  hoverDisplay = nullptr;
}

// The window and the skin, decided where a build makes its frame (the skin's background): the
// host's window has the size of the last rectangle reported. When the skin being built has another
// size, the host is asked to resize its window (when it says it can) and the new rectangle is
// reported from then on; when it cannot, this build is abandoned and open builds a skin of the
// window's size instead (buildWindowSizedSkin). So the frame and the window always have one size.
bool xmlGuiEditor::fitWindowToSkin(int width, int height) {
  const int windowWidth = rect.right - rect.left, windowHeight = rect.bottom - rect.top;
  // A skin without a size takes the window as it is.
  if (width <= 0 || height <= 0) return true;
  if (width == windowWidth && height == windowHeight) {
    if (!keptSkin[0]) std::memcpy(windowSkin, loadedSkin, kMaxPath);
    return true;
  }
  // A skin tried for the window that has another size: the next one is tried.
  if (keptSkin[0]) return false;
  AudioEffectX* host = dynamic_cast<AudioEffectX*>(effect);
  if (host && host->canHostDo("sizeWindow") && host->sizeWindow(width, height)) {
    rect.top = 0;
    rect.left = 0;
    rect.bottom = static_cast<short>(height);
    rect.right = static_cast<short>(width);
    std::memcpy(windowSkin, loadedSkin, kMaxPath);
    return true;
  }
  sizeRefused = true;
  return false;
}

// The host kept its window's size for a skin of another size (the chosen one): the skin the window
// was made for is built instead, as if the first build had not been (its let elements undone).
// When that skin is gone (or has another size now), the first other skin on offer that has the
// window's size is built; when none has, a plain frame of the window's size holds the message
// alone. The user is told what was built and that the chosen skin needs the plug-in loaded again.
bool xmlGuiEditor::buildWindowSizedSkin(void* parentWindow, double lockBefore) {
  std::string chosen(loadedSkin);
  std::vector<std::string> tried = {chosen};
  std::vector<std::string> candidates = {windowSkin};
  for (const SkinName& name : skinNames) candidates.push_back(name.name);
  bool ok = false;
  for (const std::string& candidate : candidates) {
    if (std::find(tried.begin(), tried.end(), candidate) != tried.end()) continue;
    tried.push_back(candidate);
    std::snprintf(keptSkin, kMaxPath, "%s", candidate.c_str());
    clearBuildLists();
    lockSwitch = lockBefore;
    ok = loadSkin(parentWindow, false);
    // A skin that is gone reads as the default one.
    if (std::find(tried.begin(), tried.end(), loadedSkin) == tried.end())
      tried.push_back(loadedSkin);
    if (frame) break;
  }
  keptSkin[0] = '\0';
  const bool ownSkin = frame && std::strcmp(loadedSkin, windowSkin) == 0;
  if (!frame) {
    // Nothing of the window's size: an empty frame of that size, for the message.
    clearBuildLists();
    lockSwitch = lockBefore;
    frame = new CFrame(CRect(0, 0, (rect.right - rect.left) / scale, (rect.bottom - rect.top) / scale),
                       parentWindow, this, scale);
    showMessage("Skin size",
                "The chosen skin has another size than this window,\nand the host cannot "
                "resize it, and no skin of this\nwindow's size is left. Please load the "
                "plug-in\nagain to see the chosen skin.");
    return true;
  }
  if (!ownSkin) std::memcpy(windowSkin, loadedSkin, kMaxPath);
  if (chosen != refusedSkin) {
    std::snprintf(refusedSkin, kMaxPath, "%s", chosen.c_str());
    if (ownSkin) {
      showMessage("Skin size",
                  "The chosen skin has another size than this window,\nand the host cannot "
                  "resize it. This window keeps its skin;\nthe chosen skin is used once the "
                  "plug-in is loaded again.");
    } else {
      const std::string text =
          "The chosen skin has another size than this window,\nand the host cannot resize it. "
          "The skin this window\nwas made for is gone, so it shows \"" +
          std::string(loadedSkin) +
          "\", of its size.\nThe chosen skin is used once the plug-in is loaded again.";
      showMessage("Skin size", text.c_str());
    }
  }
  return ok;
}

void xmlGuiEditor::close() {
  messagePanel = nullptr;  // the frame deletes it with the other views
  messageClosed = false;
  AEffGUIEditor::close();
  // The frame took the background bitmap and the views with it.
  skinBackground = nullptr;
  hoverDisplay = nullptr;
}

// ---- The document

bool xmlGuiEditor::loadSkin(void* parentWindow, bool backgroundOnly) {
  SkinContext context;
  locateSkin(context, parentWindow, backgroundOnly, skinNames, keptSkin[0] ? keptSkin : nullptr);
  std::memcpy(loadedSkin, context.skinName, kMaxPath);
  lockedViews.clear();
  bool tooLarge = false;
  XmlNode* document =
      skinFileIsInside(getSkinsFolder(), context.skinFolder, context.skinFile)
          ? parseXmlFile(context.skinFile, nullptr, 0, &tooLarge)
          : nullptr;
  if (!document) {
    if (tooLarge) {
      char message[kMaxPath + 64];
      std::snprintf(message, sizeof message, "%s is larger than 4 MB", context.skinFile);
      showMessage("Skin Error", message);
    } else {
      showMessage("Missing file", context.skinFile);
    }
    return false;
  }
  if (!sameName(document->name, "GUI")) {
    showMessage("XML error", "<GUI> node missing");
    freeXmlTree(document);
    return false;
  }
  int elements = 0;
  for (const XmlNode* element = document->children; element; element = element->next) {
    if (elements++ == kMaxSkinElements) {
      showMessage("Skin Error", "The skin has more than 4096 elements");
      break;
    }
    if (backgroundOnly) {
      if (!sameName(element->name, "background")) continue;
      SkinAttributes attributes(element);
      createSkinElement(element->name, attributes, context);
      continue;
    }
    SkinAttributes attributes(element);
    const long before = frame ? frame->getNbViews() : 0;
    createSkinElement(element->name, attributes, context);
    if (context.abandoned) break;
    if (frame && frame->getNbViews() != before && lockSwitch != 0)
      for (long i = before; i < frame->getNbViews(); i++) lockedViews.append(frame->getView(i));
  }
  freeXmlTree(document);
  // The bitmap of a background-only load goes with its context.
  if (backgroundOnly) skinBackground = nullptr;
  return true;
}

int32_t xmlGuiEditor::createSkinElement(const char* name, SkinAttributes& attributes,
                                        SkinContext& context) {
  return SkinBuild::create(*this, name, attributes, context);
}

// The window: the skin's size times the editor's scale.
void xmlGuiEditor::setWindowSize(short width, short height) {
  rect.top = 0;
  rect.left = 0;
  rect.bottom = static_cast<short>(height * scale);
  rect.right = static_cast<short>(width * scale);
}

CFrame* xmlGuiEditor::openFrame(const CRect& size, void* parentWindow) {
  if (!frame) {
    const int w = static_cast<int>(size.width()), h = static_cast<int>(size.height());
    // The scale read at this open; the second build of an open (the skin the window was made
    // for) goes in at the window's scale.
    const int wanted = keptSkin[0] ? scale : openScale;
    if (!fitWindowToSkin(w * wanted, h * wanted)) {
      // Refused: at the window's scale this skin may still fit (a new scale alone was asked).
      if (!sizeRefused || rect.right - rect.left != w * scale || rect.bottom - rect.top != h * scale)
        return nullptr;
      sizeRefused = false;
    }
    const int windowWidth = rect.right - rect.left, windowHeight = rect.bottom - rect.top;
    if ((windowWidth != w * wanted || windowHeight != h * wanted) && windowWidth == w * scale &&
        windowHeight == h * scale) {
      // The host kept the window's size: the skin goes in at the window's scale.
      if (refusedScale != wanted) {
        refusedScale = wanted;
        showMessage("Editor scale",
                    "The chosen scale needs a window of another size,\nand the host cannot "
                    "resize it. This window keeps its scale;\nthe chosen one is used once the "
                    "plug-in is loaded again.");
      }
    } else {
      scale = wanted;
    }
    frame = new CFrame(size, parentWindow, this, scale);
  }
  return frame;
}

// ---- Lookups

long xmlGuiEditor::parameterCount() const { return effect ? effect->getAeffect()->numParams : 0; }

CControl* xmlGuiEditor::findControl(long id) const {
  if (!frame) return nullptr;
  for (long i = 0, n = frame->getNbViews(); i < n; i++) {
    CControl* control = controlAt(frame, i);
    if (control && control->getTag() == id) return control;
  }
  return nullptr;
}

// Only an option menu can be stepped: an id moved onto another kind of control by
// retargetControls does not make that control count entries.
bool xmlGuiEditor::isSteppedControl(CControl* control) const {
  if (!dynamic_cast<COptionMenu*>(control)) return false;
  for (int32_t id : steppedIds)
    if (id == control->getTag()) return true;
  return false;
}

int xmlGuiEditor::getRedrawQueueLength() const {
  return (redrawWrite - redrawRead + kRedrawQueueSize) % kRedrawQueueSize;
}

void xmlGuiEditor::followUpdatePairs(long sourceId) {
  for (const UpdatePair& pair : updatePairs) {
    if (pair.source != sourceId) continue;
    for (long i = 0, n = frame->getNbViews(); i < n; i++) {
      CControl* control = controlAt(frame, i);
      if (control && control->getTag() == pair.target) control->setDirty();
    }
  }
}

// ---- Values from the effect

void xmlGuiEditor::parameterChanged(VstInt32 index, float value) {
  if (onEditorThread()) {
    setParameter(index, value);
    queueParameterRedraw(index);
  } else if (index >= 0 && index < 63) {
    foreignChanges.fetch_or(1ull << index, std::memory_order_release);
  }
}

void xmlGuiEditor::programChanged(float patternValue) {
  if (onEditorThread()) {
    setParameter(-1, 0.f);
    setParameter(0, patternValue);
  } else {
    foreignChanges.fetch_or(kRefreshAllBit | 1ull, std::memory_order_release);
  }
}

void xmlGuiEditor::takeForeignChanges() {
  const uint64_t changes = foreignChanges.exchange(0, std::memory_order_acquire);
  if (!changes || !effect) return;
  if (changes & kRefreshAllBit) setParameter(-1, 0.f);
  for (VstInt32 index = 0; index < 63; index++) {
    if (!(changes & (1ull << index))) continue;
    setParameter(index, effect->getParameter(index));
    queueParameterRedraw(index);
  }
}

void xmlGuiEditor::setParameter(VstInt32 index, float value) {
  if (!frame) return;
  const bool all = index == -1;
  bool handled = all;
  const long count = parameterCount();
  for (long i = 0, n = frame->getNbViews(); i < n; i++) {
    CControl* control = controlAt(frame, i);
    if (!control) continue;
    const long id = control->getTag();
    if (id < 0 || id >= count || (!all && id != index)) continue;
    handled = true;
    const float v = all ? effect->getParameter(static_cast<VstInt32>(id)) : value;
    for (CParamDisplayLink* link : linkDisplays) {
      if (link->getLinkedParameter() == id) {
        link->setDirty();
        break;
      }
    }
    control->setValue(isSteppedControl(control) ? steppedValue(entryCount(control), v) : v);
    control->setDirty();
    postUpdate();
    if (!all) followUpdatePairs(id);
  }
  if (!handled) onUnboundParameter(index, value);
  if (all) onUnboundParameter(-1, 0.f);
  postUpdate();
}

// The ring has one writer and one reader, both on the editor thread (changes from other threads
// reach it through takeForeignChanges). A repeat of the index still waiting last is dropped.
void xmlGuiEditor::queueParameterRedraw(VstInt32 index) {
  if (!frame) return;
  const int32_t w = redrawWrite;
  if ((w + 1) % kRedrawQueueSize == redrawRead) return;  // full: 255 indices wait
  if (w != redrawRead && redrawQueue[(w + kRedrawQueueSize - 1) % kRedrawQueueSize] == index)
    return;
  redrawQueue[w] = index;
  redrawWrite = (w + 1) % kRedrawQueueSize;
}

// ---- Values from the controls

void xmlGuiEditor::valueChanged(CDrawContext* pContext, CControl* pControl) {
  if (!pControl) return;
  MessageWindowScope messages(this);
  if (pControl == messagePanel) {
    // OK: the panel comes down at the next idle, outside its own mouse loop.
    messageClosed = true;
    return;
  }
  const long id = pControl->getTag();
  if (id >= 0 && id < parameterCount()) {
    if (isSteppedControl(pControl)) {
      const long k = entryCount(pControl) - 1;
      if (k > 0)
        effect->setParameterAutomated(static_cast<VstInt32>(id),
                                      pControl->getValue() / static_cast<float>(k));
    } else {
      effect->setParameterAutomated(static_cast<VstInt32>(id), pControl->getValue());
    }
  } else if (id >= kFirstWizardId && id <= kLastWizardId) {
    // A wizard preset: its settings go to the effect directly (the host is not told), then the
    // menu shows its first entry again.
    const long preset = skinWhole(pControl->getValue());
    for (const WizardEntry& entry : wizardEntries)
      if (entry.wizardNumber == id - kFirstWizardId && entry.presetNumber == preset)
        effect->setParameter(entry.parameterIndex, entry.value);
    pControl->setValue(0);
  } else if (id == kSkinSelectorId) {
    chooseSkin(pControl->getValue());
  } else {
    onCommandControl(pContext, pControl);
  }
  if (frame) followUpdatePairs(id);
  drawViewNow(pControl, pContext);
}

// The skin selector's entry index chosen: the skin is remembered for the next open, and the
// selector keeps showing it. Nothing is rebuilt now.
void xmlGuiEditor::chooseSkin(float entry) {
  const long i = skinWhole(entry);
  if (i < 0 || i >= skinNames.count()) return;
  // The name alone is stored, so that the value reads as the name it is.
  const bool stored = writeSettingText(kSkinSetting, skinNames[static_cast<int>(i)].name);
  showMessage("SKIN SELECTED!",
              stored ? "The new skin has been selected.\nPlease close and open this window.\nIf "
                       "nothing changes it's probably because your host only hides\nthe editor "
                       "windows, so you may have to restart the plug-in"
                     : "The skin selected will not be loaded because an unexpected error "
                       "happened.");
}

// ---- Idle

void xmlGuiEditor::idle() {
  MessageWindowScope messages(this);
  editorThread = std::this_thread::get_id();
  // Inside a mouse loop nothing but drawing: no control may change under the mouse.
  const bool tracking = trackingMouse();
  if (!tracking) {
    takeForeignChanges();
    takeDownMessage();
    showNextMessage();
  }
  AEffGUIEditor::idle();
  if (!frame) return;

  // One index from the redraw queue.
  if (redrawRead != redrawWrite) {
    const int32_t index = redrawQueue[redrawRead];
    if (CControl* control = findControl(index)) {
      if (index < 0 || index >= parameterCount() ||
          control->getValue() == effect->getParameter(index))
        control->setDirty();
    }
    redrawRead = (redrawRead + 1) % kRedrawQueueSize;
  }

  for (CParamDisplayLink* link : linkDisplays) link->refreshLinkedValue();

  if (hoverDisplay && !tracking) {
    // The control being edited while the left button is down, else the one under the mouse.
    // (The buttons are asked for only when there is an edit view: each question is a round trip
    // to the window system.)
    CView* view = nullptr;
    if (frame->getEditView() && (frame->getCurrentMouseButtons() & kLButton))
      view = frame->getEditView();
    else
      view = frame->getCurrentView();
    CControl* control = dynamic_cast<CControl*>(view);
    if (control && control->getTag() >= 0 && control->getTag() < parameterCount()) {
      char text[kMaxPath] = {};
      effect->getParameterDisplay(static_cast<VstInt32>(control->getTag()), text);
      text[kMaxPath - 1] = 0;
      hoverDisplay->setText(text);
      postUpdate();
    } else {
      hoverDisplay->setText("");
    }
  }
}

bool xmlGuiEditor::trackingMouse() const { return frame && frame->isTrackingMouse(); }

// ---- Messages

void xmlGuiEditor::takeMessage(const char* caption, const char* text) {
  const std::pair<std::string, std::string> message(caption ? caption : "", text ? text : "");
  // The same message twice in a row (the skin read at construction and again at open) is shown
  // once.
  if (messagePanel && message == shownMessage) return;
  for (const auto& waiting : waitingMessages)
    if (waiting == message) return;
  waitingMessages.push_back(message);
  showNextMessage();
}

void* xmlGuiEditor::messageOwnerWindow() const { return frame ? frame->getWindow() : nullptr; }

void xmlGuiEditor::showNextMessage() {
  // One panel at a time, and not over an open about box (it goes up after that box closes).
  if (!frame || messagePanel || waitingMessages.empty() || frame->getModalView()) return;
  shownMessage = waitingMessages.front();
  waitingMessages.erase(waitingMessages.begin());
  messagePanel = new CMessagePanel(CRect(0, 0, frame->getWidth(), frame->getHeight()), this,
                                   kMessagePanelId, shownMessage.first.c_str(),
                                   shownMessage.second.c_str(), frame->getBackBuffer());
  frame->addView(messagePanel);
  frame->setModalView(messagePanel);
}

void xmlGuiEditor::takeDownMessage() {
  if (!messageClosed) return;
  messageClosed = false;
  if (!frame || !messagePanel) return;
  frame->setModalView(nullptr);
  frame->removeView(messagePanel);
  messagePanel = nullptr;
  frame->setDirty();  // what lay under the panel is drawn again
}

// ---- For derived editors

void xmlGuiEditor::retargetControls(long oldId, long newId) {
  if (!frame) return;
  for (long i = 0; i < frame->getNbViews(); i++) {
    CControl* control = controlAt(frame, i);
    if (!control || control->getTag() != oldId) continue;
    bool locked = false;
    for (CView* view : lockedViews) locked = locked || view == control;
    for (int32_t& id : steppedIds)
      if (id == oldId) id = static_cast<int32_t>(newId);
    if (locked) continue;
    control->setTag(newId);
    const float p = effect ? effect->getParameter(static_cast<VstInt32>(newId)) : 0.f;
    control->setValue(isSteppedControl(control) ? steppedValue(entryCount(control), p) : p);
    control->setDirty();
  }
  for (CParamDisplayLink* link : linkDisplays) {
    if (link->getLinkedParameter() != oldId) continue;
    link->setLinkedParameter(newId);
    link->setDirty();
  }
}

void xmlGuiEditor::fillOptionMenu(COptionMenu* menu, long id) {
  if (!menu) return;
  COptionMenu* sub = new COptionMenu(CRect(0, 0, 0, 0), this, 444, nullptr, nullptr, 0);
  sub->addEntry("Subby", 10);
  sub->addEntry("Subby2", 11);
  static const char* const kEntries[] = {"You", "must", "add", "your", "menu", "handler"};
  for (long i = 0; i < 6; i++) menu->addEntry(kEntries[i], i + 1);
  menu->addEntry(sub, "sub");
  sub->forget();  // the menu holds it now
  menu->setValue(0);
}
