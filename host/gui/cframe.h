// The frame: the editor's window content. It owns its views, draws them into a back buffer and
// shows that buffer in a child window of the host's window; without a parent window it draws
// offscreen only (tests and snapshots), can be written as PNG and takes the mouse from an input
// source.
#pragma once

#include <vector>

#include "host/gui/ceditorinterface.h"
#include "host/gui/cplatform.h"
#include "host/gui/cview.h"

namespace VSTGUI {

class CInputSource;

class CFrame : public CView, private PlatformWindowEvents {
 public:
  // A frame of size (its left and top give its place in the parent window). pSystemWindow is the
  // host's window (null: no window), pEditor the editor that owns the frame (may be null).
  // scale 2 makes a HiDPI frame: its back buffer and window are twice its size in each direction
  // (see CDrawContext), and window positions are halved before views see them.
  CFrame(const CRect& size, void* pSystemWindow, VSTGUIEditorInterface* pEditor, int scale = 1);
  // Tells every view it is removed, drops them (deleting those that nobody else holds) and
  // closes the window.
  ~CFrame() override;

  int getScale() const { return scale; }
  // Whether the frame's window exists (always false without a parent window).
  bool isOpen() const { return window != nullptr; }
  // The host's window handed at creation.
  void* getSystemWindow() const { return pSystemWindow; }
  // The frame's own native window, or null.
  void* getWindow() const;
  VSTGUIEditorInterface* getEditor() const override { return pEditor; }
  CFrame* getFrame() const override { return const_cast<CFrame*>(this); }

  // Views, kept in the order added; a later view lies above an earlier one.
  // addView appends the view; the frame holds it (it is forgotten when the frame goes) and tells
  // it it is attached. False for null or for a view already in the frame.
  bool addView(CView* pView);
  bool removeView(CView* pView, const bool& withForget = true);
  void removeAll(const bool& withForget = true);
  long getNbViews() const { return static_cast<long>(views.size()); }
  // The view at index, or null.
  CView* getView(long index) const;
  bool isChild(CView* pView) const;
  // The modal view if where is in it, else the topmost view whose rectangle holds where, else
  // null.
  CView* getViewAt(const CPoint& where) const;
  // The view under the present mouse position (as getViewAt).
  CView* getCurrentView();

  // A modal view takes every click. 0 when set, -1 when another modal view is in place.
  long setModalView(CView* pView);
  CView* getModalView() const { return pModalView; }
  // The view of the change going on (set by a control's beginEdit, cleared by its endEdit and by
  // the view's removal), or null.
  void setEditView(CView* pView) { pEditView = pView; }
  CView* getEditView() const { return pEditView; }

  // Forwarded to the editor and from it to the effect.
  void beginEdit(long index);
  void endEdit(long index);

  // Background bitmap, drawn first at the frame's top-left corner.
  void setBackground(CBitmap* background) override;

  // The frame's idle, from the editor's: takes the window's events (exposures, clicks), draws
  // every dirty view into the back buffer and shows what changed.
  void idle();
  // The idle work inside a mouse loop: the input source advances, the host gets its idle call,
  // the window stays drawn (exposures and changes are shown).
  void doIdleStuff();
  // True while a view tracks the mouse in a loop of its own (from the press to the release).
  bool isTrackingMouse() const { return inMouse; }

  // Draws everything at once: background, then every view in order (the modal view last), each
  // marked dirty first.
  // setDirty() on the frame asks for the same at the next idle.
  void draw(CDrawContext* pContext = nullptr) override;
  void redraw() override { draw(); }
  // Draws one view into the back buffer (over the background when it is transparent).
  void drawView(CView* pView);
  // Hands a press to the view under it (the modal view first), as a click in the window does.
  void mouse(CDrawContext* pContext, CPoint& where, long buttons = -1) override;
  // Hands a wheel turn to the view under where (the modal view when there is one); true when a
  // view took it. The view's change is drawn at the next idle.
  bool onWheel(CDrawContext* pContext, const CPoint& where, float distance) override;
  // Marks every view that overlaps rect dirty.
  void invalidate(const CRect& rect);

  // The mouse state: from the window, else from the input source, else nothing held at (0, 0).
  bool getCurrentLocation(CPoint& where);
  long getCurrentMouseButtons();
  // The input source of a frame without a window (not owned; null for none).
  void setInputSource(CInputSource* source) { input = source; }
  CInputSource* getInputSource() const { return input; }

  // The context on the back buffer that views draw into.
  CDrawContext* getBackBuffer() const { return backContext; }
  // Writes the back buffer as PNG; false when it cannot.
  bool writePng(const char* path);

 private:
  void windowExposed(const CRect& area) override;
  void windowMouseDown(const CPoint& where, long buttons) override;
  void windowWheel(const CPoint& where, float distance) override;
  void windowKey(bool down, int character, int virtualKey, int modifiers) override;
  void present();
  // Notes what drawing touched since the last call as an area to show, merged with an area it
  // overlaps.
  void collectTouchedArea();
  CPoint fromWindow(const CPoint& where) const;
  void drawBackground(const CRect& area);

  void* pSystemWindow;
  VSTGUIEditorInterface* pEditor;
  std::vector<CView*> views;
  CView* pModalView = nullptr;
  CView* pEditView = nullptr;
  CInputSource* input = nullptr;
  PlatformSurface* backSurface = nullptr;
  CDrawContext* backContext = nullptr;
  PlatformWindow* window = nullptr;
  // The idle's views drawn and the areas it shows; kept between idles so that an idle allocates
  // nothing once the editor has been drawn.
  std::vector<CRect> drawnAreas;
  std::vector<CRect> pushAreas;
  bool needsFullDraw = true;
  int scale = 1;
  bool inIdle = false;
  bool inMouse = false;
};

}  // namespace VSTGUI
