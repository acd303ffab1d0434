// The Windows backend of the frame window: a child window of the host's HWND. The window
// procedure, which the host's message loop reaches, answers paints at once from the back buffer
// and queues presses and wheel turns until the frame takes its events (from the editor's idle);
// the pointer and the buttons are read with GetCursorPos and GetAsyncKeyState, and the back
// buffer is put into the window with SetDIBitsToDevice.
#include <windows.h>
#include <windowsx.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "host/gui/cdrawcontext.h"
#include "host/gui/cplatform.h"

namespace VSTGUI {

namespace {

// The module that holds this code (the plug-in DLL), which owns the window class.
HMODULE ownModule() {
  HMODULE module = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                         GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&ownModule), &module);
  return module;
}

bool held(int key) { return (GetAsyncKeyState(key) & 0x8000) != 0; }

// The modifier keys held now, as the draw context's bits.
long modifiersNow() {
  long b = 0;
  if (held(VK_SHIFT)) b |= kShift;
  if (held(VK_CONTROL)) b |= kControl;
  if (held(VK_MENU)) b |= kAlt;
  return b;
}

// The window class, registered while windows are open under a name of the module's own, so that
// two copies of the plug-in loaded side by side never share a window procedure. Used on the GUI
// thread only.
char className[64] = "";

void unregisterWindowClass(HMODULE module) {
  if (!className[0]) return;
  UnregisterClassA(className, module);
  className[0] = '\0';
}

struct QueuedEvent {
  enum Kind { press, wheel, keyDown, keyUp } kind;
  CPoint where;
  long buttons;  // a press's buttons; a key's character
  float distance;
  int modifiers = 0;  // a key's modifier bits (Shift 1, Alternate 2, Control 8)
};

// The character of a key message's virtual key (letters and digits, lower case), or 0.
int keyCharacter(WPARAM key) {
  if (key >= 'A' && key <= 'Z') return static_cast<int>(key - 'A' + 'a');
  if (key >= '0' && key <= '9') return static_cast<int>(key);
  return 0;
}

class Win32Window : public PlatformWindow {
 public:
  Win32Window(HWND w, HMODULE module) : window(w), module(module) {
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    windowCount++;
  }
  ~Win32Window() override {
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    DestroyWindow(window);
    // The class goes with the last window: a DLL's classes outlive it otherwise, and a window
    // procedure left behind after the plug-in is unloaded points nowhere.
    if (--windowCount == 0) unregisterWindowClass(module);
  }

  void* nativeWindow() const override { return window; }
  static int openWindows() { return windowCount; }

  void present(PlatformSurface* backBuffer, const CRect& area) override {
    if (!backBuffer) return;
    CRect a(area);
    a.bound(CRect(0, 0, backBuffer->width(), backBuffer->height()));
    if (a.isEmpty()) return;
    const int w = static_cast<int>(a.width()), h = static_cast<int>(a.height());
    // The rows of the area as a top-down DIB of the buffer's full row length.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = backBuffer->stride();
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    const uint32_t* rows = backBuffer->pixels() + a.top * backBuffer->stride();
    HDC dc = GetDC(window);
    if (!dc) return;
    SetDIBitsToDevice(dc, static_cast<int>(a.left), static_cast<int>(a.top), static_cast<DWORD>(w),
                      static_cast<DWORD>(h), static_cast<int>(a.left), 0, 0, static_cast<UINT>(h),
                      rows, &info, DIB_RGB_COLORS);
    ReleaseDC(window, dc);
  }

  void processEvents(PlatformWindowEvents& sink, bool exposuresOnly) override {
    events = &sink;
    // Paints that wait for this window (inside a mouse loop nobody else takes them).
    MSG message;
    while (PeekMessageA(&message, window, WM_PAINT, WM_PAINT, PM_REMOVE))
      DispatchMessageA(&message);
    if (exposuresOnly) return;
    while (PeekMessageA(&message, window, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    while (PeekMessageA(&message, window, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE))
      DispatchMessageA(&message);
    std::vector<QueuedEvent> taken;
    taken.swap(queue);
    for (const QueuedEvent& e : taken) {
      switch (e.kind) {
        case QueuedEvent::wheel: sink.windowWheel(e.where, e.distance); break;
        case QueuedEvent::press: sink.windowMouseDown(e.where, e.buttons); break;
        default:
          sink.windowKey(e.kind == QueuedEvent::keyDown, static_cast<int>(e.buttons), 0,
                         e.modifiers);
          break;
      }
    }
  }

  long mouseButtons() override {
    // The physical buttons, as the user has them mapped (left and right may be swapped).
    const bool swapped = GetSystemMetrics(SM_SWAPBUTTON) != 0;
    long b = modifiersNow();
    if (held(swapped ? VK_RBUTTON : VK_LBUTTON)) b |= kLButton;
    if (held(VK_MBUTTON)) b |= kMButton;
    if (held(swapped ? VK_LBUTTON : VK_RBUTTON)) b |= kRButton;
    return b;
  }

  bool mouseLocation(CPoint& where) override {
    POINT p;
    if (!GetCursorPos(&p) || !ScreenToClient(window, &p)) {
      where = CPoint();
      return false;
    }
    where = CPoint(p.x, p.y);
    return true;
  }

  void pause() override { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }

  static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    switch (message) {
      case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(hwnd, &paint);
        const CRect area(paint.rcPaint.left, paint.rcPaint.top, paint.rcPaint.right,
                         paint.rcPaint.bottom);
        EndPaint(hwnd, &paint);
        // Shown again from the back buffer once the frame has taken events (it is then known).
        if (self && self->events && !area.isEmpty()) self->events->windowExposed(area);
        return 0;
      }
      case WM_ERASEBKGND:
        return 1;  // the frame covers the whole window
      case WM_LBUTTONDOWN:
      case WM_MBUTTONDOWN:
      case WM_RBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
      case WM_MBUTTONDBLCLK:
      case WM_RBUTTONDBLCLK:
        if (self) {
          long b = modifiersNow() & kAlt;  // the message carries Shift and Control itself
          if (wParam & MK_SHIFT) b |= kShift;
          if (wParam & MK_CONTROL) b |= kControl;
          if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) b |= kLButton;
          if (message == WM_MBUTTONDOWN || message == WM_MBUTTONDBLCLK) b |= kMButton;
          if (message == WM_RBUTTONDOWN || message == WM_RBUTTONDBLCLK) b |= kRButton;
          self->queue.push_back(
              {QueuedEvent::press, CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)), b, 0});
        }
        return 0;
      case WM_MOUSEWHEEL:
        if (self) {
          POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};  // screen coordinates
          ScreenToClient(hwnd, &p);
          const float steps = static_cast<float>(GET_WHEEL_DELTA_WPARAM(wParam)) / WHEEL_DELTA;
          self->queue.push_back({QueuedEvent::wheel, CPoint(p.x, p.y), 0, steps});
        }
        return 0;
      case WM_KEYDOWN:
      case WM_KEYUP:
      case WM_SYSKEYDOWN:
      case WM_SYSKEYUP:
        // Keys with a character go to the frame when it takes its events; the rest (and
        // Alt combinations the system wants) go on as usual.
        if (self && keyCharacter(wParam)) {
          int modifiers = 0;
          if (held(VK_SHIFT)) modifiers |= 1;
          if (held(VK_MENU)) modifiers |= 2;
          if (held(VK_CONTROL)) modifiers |= 8;
          const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
          self->queue.push_back({down ? QueuedEvent::keyDown : QueuedEvent::keyUp, CPoint(),
                                 keyCharacter(wParam), 0, modifiers});
          if (message == WM_KEYDOWN || message == WM_KEYUP) return 0;
        }
        return DefWindowProcA(hwnd, message, wParam, lParam);
      default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
  }

 private:
  HWND window;
  HMODULE module;
  PlatformWindowEvents* events = nullptr;  // the frame, once it has taken events
  std::vector<QueuedEvent> queue;
  static inline int windowCount = 0;  // windows open on the GUI thread
};

const char* windowClass(HMODULE module) {
  char* name = className;
  if (name[0]) return name;
  std::snprintf(name, 64, "Tidemill1Frame%p", static_cast<void*>(module));
  WNDCLASSA wc{};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = &Win32Window::procedure;
  wc.hInstance = module;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = name;
  if (!RegisterClassA(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) name[0] = '\0';
  return name;
}

}  // namespace

PlatformWindow* createPlatformWindow(void* parentWindow, int width, int height) {
  HWND parent = static_cast<HWND>(parentWindow);
  if (!parent || !IsWindow(parent) || width <= 0 || height <= 0) return nullptr;
  HMODULE module = ownModule();
  const char* name = windowClass(module);
  if (!name[0]) return nullptr;
  HWND window = CreateWindowExA(0, name, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, width,
                                height, parent, nullptr, module, nullptr);
  if (!window) {
    if (Win32Window::openWindows() == 0) unregisterWindowClass(module);
    return nullptr;
  }
  return new Win32Window(window, module);
}

}  // namespace VSTGUI
