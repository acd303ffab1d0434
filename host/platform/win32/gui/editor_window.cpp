// The Windows side of the offline host's editor window: a top-level window whose client area is
// the editor's size, the host's part of the message loop taken in sync(), pointer input through
// SetCursorPos and SendInput, and the client area read back from the screen (child windows and
// all, as a person sees it) and written as PNG.
#include "host/platform/editor_window.h"

#include <windows.h>

#include <vector>

#include "host/platform/win32/gui/png_file.h"

namespace {

// Opens a top-level window, drives whatever child window sits in it with system-wide mouse and key
// input, and captures its client area from the screen. openEditorWindow registers the class, sizes
// the frame around the wanted client area and returns a new Win32EditorWindow, which destroys the
// window in its destructor. No thread or loop runs here: sync() handles the queued messages, so
// the input, resize and capture methods call it themselves. Windows ties the message queue to the
// creating thread, so the object must be used on that one.
constexpr const char* kClassName = "Tidemill1HostWindow";

LRESULT CALLBACK hostProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Nonzero tells Windows the background is dealt with, so nothing is painted over the client area
  // before the content draws.
  if (message == WM_ERASEBKGND) return 1;
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

class Win32EditorWindow : public EditorWindow {
 public:
  Win32EditorWindow(HWND w, int width, int height) : window(w), width(width), height(height) {}
  ~Win32EditorWindow() override {
    // Destroying the window destroys its children too; the sync() after it handles messages still
    // queued for the thread and does not touch the dead handle.
    DestroyWindow(window);
    sync();
  }

  void* nativeWindow() const override { return window; }

  void sync() override {
    // What a host's message loop does between its idle calls.
    MSG message;
    // A null window takes messages for every window of this thread, the plug-in's children
    // included, and returns at once when the queue is empty.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    // GDI batches drawing per thread; without the flush, a capture could miss the last strokes.
    GdiFlush();
  }

  bool movePointer(int x, int y) override {
    POINT p{x, y};
    // x and y count from the client area's corner, while SetCursorPos wants screen coordinates:
    // with that corner at (3, 26), the point (10, 20) becomes (13, 46).
    ClientToScreen(window, &p);
    const bool moved = SetCursorPos(p.x, p.y) != 0;
    sync();
    return moved;
  }

  bool setButton(bool down) override {
    // The event carries no position, so the click lands wherever the pointer is: call movePointer
    // first. A press stays down until a call with false.
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
    const bool sent = SendInput(1, &input, sizeof input) == 1;
    sync();
    return sent;
  }

  bool typeKey(int character, int modifiers) override {
    // The plug-in's window (the first child) takes the keys, as when a host gives it the focus.
    HWND child = GetWindow(window, GW_CHILD);
    SetFocus(child ? child : window);
    // Virtual-key codes of letters equal their capitals, so 'a' (97) becomes 65. 'a' and 'A'
    // therefore send the same key, and Shift has to come from modifiers. Other values pass
    // unchanged as key codes.
    const WORD key = static_cast<WORD>(character >= 'a' && character <= 'z' ? character - 'a' + 'A'
                                                                          : character);
    // Paired by index with bits: 1 is Shift, 2 is Alt, 8 is Control. Other bits are ignored.
    const WORD held[] = {VK_SHIFT, VK_MENU, VK_CONTROL};
    const int bits[] = {1, 2, 8};
    std::vector<INPUT> inputs;
    auto push = [&](WORD vk, bool up) {
      INPUT input{};
      input.type = INPUT_KEYBOARD;
      input.ki.wVk = vk;
      input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
      inputs.push_back(input);
    };
    for (int i = 0; i < 3; i++)
      if (modifiers & bits[i]) push(held[i], false);
    push(key, false);
    push(key, true);
    // Released in reverse order, after the key. Modifiers 9 gives Shift down, Control down, key
    // down, key up, Control up, Shift up: six events, sent in one call so that no other input
    // falls between them.
    for (int i = 2; i >= 0; i--)
      if (modifiers & bits[i]) push(held[i], true);
    const bool sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) ==
                      inputs.size();
    sync();
    return sent;
  }

  bool setModifier(Modifier key, bool down) override {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    // Anything but kShiftKey is sent as Control. The key stays held across later calls until it is
    // released here.
    input.ki.wVk = key == kShiftKey ? VK_SHIFT : VK_CONTROL;
    input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    const bool sent = SendInput(1, &input, sizeof input) == 1;
    sync();
    return sent;
  }

  bool resize(int newWidth, int newHeight) override {
    if (newWidth <= 0 || newHeight <= 0) return false;
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrA(window, GWL_STYLE));
    RECT frame{0, 0, newWidth, newHeight};
    // Grows the client rectangle to the outer frame; left and top turn negative, hence the
    // differences below.
    AdjustWindowRect(&frame, style, FALSE);
    if (!SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                      SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE))
      return false;
    // Stored only once the window has changed, since writePng sizes its capture from these.
    width = newWidth;
    height = newHeight;
    sync();
    return true;
  }

  bool writePng(const std::string& path, std::string& error) override {
    sync();
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    // The DC of the whole screen: child windows are included, but so is anything lying over the
    // window.
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height stores the top row first. At 32 bits a row has no padding, so width serves
    // as the stride below.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool ok = false;
    if (bitmap && bits) {
      HGDIOBJ previous = SelectObject(memory, bitmap);
      ok = BitBlt(memory, 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY) != 0;
      GdiFlush();
      if (ok) {
        // Only the colour bytes count.
        auto* pixels = static_cast<uint32_t*>(bits);
        for (size_t i = 0; i < static_cast<size_t>(width) * height; i++) pixels[i] &= 0xFFFFFFu;
        ok = writeRgbPng(path.c_str(), pixels, width, height, width);
        if (!ok) error = "cannot write " + path;
      } else {
        error = "cannot read the window's pixels";
      }
      // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
      SelectObject(memory, previous);
      DeleteObject(bitmap);
    } else {
      error = "cannot read the window's pixels";
    }
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return ok;
  }

 private:
  HWND window;
  int width;
  int height;
};

}  // namespace

EditorWindow* openEditorWindow(int width, int height, const std::string& title,
                               std::string& error) {
  if (width <= 0 || height <= 0) {
    error = "the editor reports no size";
    return nullptr;
  }
  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA wc{};
  wc.lpfnWndProc = hostProcedure;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = kClassName;
  // The class outlives each window, so a second open in the same process finds it registered and
  // carries on.
  if (!RegisterClassA(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    error = "cannot register the host window's class";
    return nullptr;
  }
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
  RECT frame{0, 0, width, height};
  AdjustWindowRect(&frame, style, FALSE);
  HWND window = CreateWindowExA(0, kClassName, title.c_str(), style, 0, 0, frame.right - frame.left,
                                frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
  if (!window) {
    error = "cannot open a window (no desktop: run under a display, e.g. xvfb-run with Wine)";
    return nullptr;
  }
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
  auto* opened = new Win32EditorWindow(window, width, height);
  // Handles the messages queued by creating and showing the window before the caller, who now owns
  // the object, gets it.
  opened->sync();
  return opened;
}
