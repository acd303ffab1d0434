// The editor base of the plug-in: an editor whose window content is built at run time from a skin
// (a folder holding skin.xml and the bitmaps it names). At construction the document is read for
// its background only, which fixes the window size reported to the host; every open reads it
// again and builds the frame and every control. Between the controls and the effect it carries
// values both ways: a control the user moves becomes an automated parameter change, a parameter
// set elsewhere reaches the controls bound to it, and idle redraws what changed.
//
// Derived editors extend it through the virtual hooks below (onUnboundParameter,
// onCommandControl, onMeterCreated, fillOptionMenu, createSkinElement, queueParameterRedraw,
// retargetControls).
//
// Threads. Open, close, idle and valueChanged run on the host's editor thread. The effect reports
// its parameter changes through parameterChanged and programChanged, which may be called on any
// thread (hosts set parameters from their audio thread, and MIDI notes do so inside processing):
// on the editor thread they update the controls at once; on any other thread they only note the
// index in an atomic set that the next idle works through, so that no other thread ever touches
// a view, which the editor thread may be deleting.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/growable_array.h"
#include "base/paths.h"
#include "host/gui/cview.h"
#include "host/platform/message_box.h"
#include "host/vst/aeffguieditor.h"
#include "skin/skin_context.h"
#include "skin/skin_target.h"

namespace VSTGUI {
class CKnob;
class COptionMenu;
class CParamDisplay;
class CSlider;
class CVuMeter;
}  // namespace VSTGUI
class CParamDisplayLink;
class CDisplay;
class CMessagePanel;

class xmlGuiEditor : public AEffGUIEditor,
                     public VSTGUI::CControlListener,
                     public SkinTarget,
                     public MessageWindow {
 public:
  static constexpr long kMessagePanelId = 981;  // the message panel (a control of the editor's)
  static constexpr int kRedrawQueueSize = 256;

  // Reads the background of the skin to learn the window size. The toolkit's transparent key
  // colour becomes pure green for every bitmap made from then on.
  explicit xmlGuiEditor(AudioEffect* effect);
  ~xmlGuiEditor() override;

  // 1, or 2 for a HiDPI window twice the skin's size (skin/editor_scale.h).
  int getScale() const { return scale; }
  // Builds the frame and every control of the skin in the host's window. True when the document
  // was read and has its GUI element, whatever happened to single elements.
  bool open(void* ptr) override;
  // Deletes the frame and its views.
  void close() override;
  // Draws what is dirty, takes one index from the redraw queue, lets linked displays compare
  // their parameters and fills the hover display. From inside a control's mouse loop (a host
  // answering the loop's audioMasterIdle with the editor's idle) it only redraws: the changes
  // from other threads and the hover display wait for the release.
  void idle() override;
  // A parameter was set (index -1: refresh every control from the effect). Editor thread only;
  // the effect calls parameterChanged and programChanged instead.
  void setParameter(VstInt32 index, float value) override;

  // From the effect, on any thread: a parameter was set to value (already within 0..1): the
  // editor's setParameter, then queueParameterRedraw.
  void parameterChanged(VstInt32 index, float value);
  // From the effect, on any thread: a program was selected whose Pattern value is patternValue:
  // setParameter(-1, 0), then setParameter(0, patternValue).
  void programChanged(float patternValue);

  // A user's change of a control.
  void valueChanged(VSTGUI::CDrawContext* pContext, VSTGUI::CControl* pControl) override;

  // ---- Messages. Every message raised while the editor builds or handles a control (on its
  // thread) also comes here: with the window open it is shown in a panel over the frame, one at
  // a time, and the other controls take no mouse input until it is closed with OK; with the
  // window closed it waits for the next open.
  void takeMessage(const char* caption, const char* text) override;
  void* messageOwnerWindow() const override;
  // The panel on screen, or null; the messages waiting to be shown after it.
  CMessagePanel* getMessagePanel() const { return messagePanel; }
  const std::vector<std::pair<std::string, std::string>>& getWaitingMessages() const {
    return waitingMessages;
  }

  // ---- Hooks for derived editors.
  // A parameter that no control shows was set; (-1, 0) after a refresh of every control.
  virtual void onUnboundParameter(VstInt32 index, float value) {}
  // A control whose id is no parameter, no wizard menu and not the skin selector changed.
  virtual void onCommandControl(VSTGUI::CDrawContext* pContext, VSTGUI::CControl* pControl) {}
  // A vumeter element built a meter (it is in the frame already).
  void onMeterCreated(long id, VSTGUI::CVuMeter* meter) override {}
  // Fills an option menu written without entries; the default adds placeholder entries.
  void fillOptionMenu(VSTGUI::COptionMenu* menu, long id) override;
  // Builds one element of the skin: 0 after an error, -1 for a name it does not handle, another
  // value otherwise. The default is the control factory.
  virtual int32_t createSkinElement(const char* name, SkinAttributes& attributes,
                                    SkinContext& context);
  // Puts a parameter index into the redraw queue (editor thread).
  virtual void queueParameterRedraw(VstInt32 index);
  // Moves the unlocked controls of one id to another, and the displays linked to it.
  virtual void retargetControls(long oldId, long newId);

  // ---- The control factory's target (SkinTarget).
  VSTGUI::CFrame* skinFrame() const override { return frame; }
  void setWindowSize(short width, short height) override;
  VSTGUI::CFrame* openFrame(const VSTGUI::CRect& size, void* parentWindow) override;
  AudioEffect* skinEffect() override { return effect; }
  long parameterCount() const override;
  VSTGUI::CControlListener* controlListener() override { return this; }

  // ---- Used by derived editors.
  // Reads the skin: background only (at construction: the window size) or the full build.
  bool loadSkin(void* parentWindow, bool backgroundOnly);
  // True for an option menu whose value is an entry index of a parameter (its id is in
  // steppedIds).
  bool isSteppedControl(VSTGUI::CControl* control) const;

  // The first control of the frame with the id, or null (also without a frame).
  VSTGUI::CControl* findControl(long id) const;

  // What the engine knows of the views (rebuilt at every open; dead after close).
  VSTGUI::CBitmap* getSkinBackground() const { return skinBackground; }
  const GrowableArray<CParamDisplayLink*>& getLinkDisplays() const { return linkDisplays; }
  const GrowableArray<UpdatePair>& getUpdatePairs() const { return updatePairs; }
  const GrowableArray<int32_t>& getSteppedIds() const { return steppedIds; }
  const GrowableArray<VSTGUI::CView*>& getLockedViews() const { return lockedViews; }
  const GrowableArray<SkinName>& getSkinNames() const { return skinNames; }
  const GrowableArray<WizardEntry>& getWizardEntries() const { return wizardEntries; }
  CDisplay* getHoverDisplay() const { return hoverDisplay; }
  int getAboutCount() const { return aboutCount; }
  VSTGUI::CView* getAboutView(int k) const {
    return k >= 0 && k < aboutCount ? aboutViews[k] : nullptr;
  }
  double getLockSwitch() const { return lockSwitch; }
  int getRedrawQueueLength() const;

 protected:
  // Marks dirty every view whose id is a target of a pair with this source.
  void followUpdatePairs(long sourceId);
  // The skin selector's choice of entry: remembers that skin for the next open and says so.
  void chooseSkin(float entry);
  // Works through the parameter changes noted from other threads.
  void takeForeignChanges();
  // Whether a control is following the mouse in its loop now.
  bool trackingMouse() const;
  void clearBuildLists();
  // Where a full build makes its frame of width x height: whether the host's window has (or now
  // got) that size. False: the build stops and open builds the skin the window was made for.
  bool fitWindowToSkin(int width, int height);
  // After a refused resize: a skin of the window's size built, or a plain frame with the message.
  bool buildWindowSizedSkin(void* parentWindow, double lockBefore);
  // The next waiting message goes up when none is shown; a closed panel comes down.
  void showNextMessage();
  void takeDownMessage();
  bool onEditorThread() const { return std::this_thread::get_id() == editorThread.load(); }

  int32_t redrawQueue[kRedrawQueueSize] = {};
  int32_t redrawRead = 0;
  int32_t redrawWrite = 0;
  GrowableArray<VSTGUI::CView*> lockedViews;

  // The skin the host's window was made for (read at construction, or fitted at an open), and
  // the one a full build is kept to when the host refused to resize (empty: the setting's).
  char windowSkin[kMaxPath] = {};
  char keptSkin[kMaxPath] = {};
  // The chosen skin whose refused resize has been told to the user.
  char refusedSkin[kMaxPath] = {};
  bool sizeRefused = false;  // the host kept its window's size at this open

 private:
  // The scale the window was made for (read at construction): the frame is built at it.
  int scale = 1;
  int openScale = 1;     // read at the last open (or construction)
  int refusedScale = 0;  // the scale the user was last told the host could not take

  // The thread that constructed, opened or last idled the editor.
  std::atomic<std::thread::id> editorThread;
  // Parameter changes from other threads: bit i for parameter i, kRefreshAllBit for a program
  // change.
  std::atomic<uint64_t> foreignChanges{0};
  std::vector<std::pair<std::string, std::string>> waitingMessages;
  CMessagePanel* messagePanel = nullptr;  // owned by the frame
  std::pair<std::string, std::string> shownMessage;
  bool messageClosed = false;
  // The name of the skin the last load read.
  char loadedSkin[kMaxPath] = {};
  static constexpr uint64_t kRefreshAllBit = 1ull << 63;
};
