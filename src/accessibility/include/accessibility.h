// The hub's accessibility layer, as the rest of the hub reaches it.
#pragma once

// Puts the hub's own interfaces for the text fields, the texts and the scroll bars in Qt Quick's
// place, keeps text typed into a field whole (keep_typed_text_whole), and starts the guard in
// front of Qt's bridge on the accessibility bus (guard_accessibility_bus). Call it before the
// first window is built, once the application exists: an interface made for an element before is
// kept for that element's life. Calling it again changes nothing.
void install_accessibility();
