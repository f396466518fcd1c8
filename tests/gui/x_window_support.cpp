/*
 * Records the sizes of windows mapped directly under an X server's root: Open subscribes once, and
 * each Mapped call drains the event queue into state kept between calls.
 */
#include "x_window_support.h"

#include <X11/Xlib.h>

#include <map>

struct XWindowWatch::State {
  Display* display = nullptr;
  // The size of each top-level window as last configured.
  std::map<Window, Shown> sizes;
  std::vector<Shown> mapped;
};

XWindowWatch::XWindowWatch() : state_(std::make_unique<State>()) {}

XWindowWatch::~XWindowWatch() {
  if (state_->display != nullptr) XCloseDisplay(state_->display);
}

bool XWindowWatch::Open(const std::string& display, std::string& error) {
  state_->display = XOpenDisplay(display.c_str());
  if (state_->display == nullptr) {
    error = "cannot connect to the X server " + display;
    return false;
  }
  // The notices of the root window's children: created, configured, mapped.
  XSelectInput(state_->display, DefaultRootWindow(state_->display), SubstructureNotifyMask);
  // Waits until the server has handled the selection, so a program started after Open returns is
  // covered.
  XSync(state_->display, False);
  return true;
}

std::vector<XWindowWatch::Shown> XWindowWatch::Mapped() {
  Display* d = state_->display;
  if (d == nullptr) return {};
  XSync(d, False);
  while (XPending(d) > 0) {
    XEvent e;
    XNextEvent(d, &e);
    switch (e.type) {
      case CreateNotify:
        state_->sizes[e.xcreatewindow.window] = {e.xcreatewindow.width, e.xcreatewindow.height};
        break;
      case ConfigureNotify:
        state_->sizes[e.xconfigure.window] = {e.xconfigure.width, e.xconfigure.height};
        break;
      case MapNotify:
        // A MapNotify carries no size, so the last created or configured one is used; a window
        // never seen before counts as 0 by 0.
        state_->mapped.push_back(state_->sizes[e.xmap.window]);
        break;
      default: break;
    }
  }
  // The whole history since Open, not only what this call read.
  return state_->mapped;
}
