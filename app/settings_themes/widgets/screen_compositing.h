// Whether the screen composites windows, which translucent popups (rounded
// corners over what lies beneath, soft shadows) need: without a compositor
// the transparent pixels of a window show as black. Painted popups and cards
// ask this when they show and otherwise paint opaque and square, with no
// shadow band.
#pragma once

namespace zun_app {

// On X11 true while a compositing manager owns the selection
// _NET_WM_CM_S<screen> (never under a bare Xvfb); always true on Wayland;
// false elsewhere (offscreen, minimal). Asked afresh on each call, one round
// trip to the X server.
bool screen_composites();

}  // namespace zun_app
