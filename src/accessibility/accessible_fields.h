// Text fields that assistive technology can edit through the platform's accessibility bridge.
//
// Qt Quick reports a text input's text and accepts a new value in-process, but offers no
// editable-text interface, so the desktop accessibility bus cannot set, insert into or delete
// from a field. The interface made here gives every single-line text input with the
// editable-text role that interface; each request is one edit, so the field's change handler
// runs exactly once, and text goes in and comes out in whole characters, never half of one.
// What the user types, an input method commits or a paste key pastes goes in whole as well, up to
// the field's length limit, and a cut key with nothing selected takes nothing away.
#pragma once

class QAccessibleInterface;
class QQuickItem;

// The interface of an exposed single-line text input, for the hub's accessibility factory
// (install_accessibility); null for any other item.
[[nodiscard]] QAccessibleInterface* new_accessible_field(QQuickItem* item);

// Keeps the text typed, committed by an input method or pasted by keys into an exposed editable
// text input to whole characters at the field's length limit, and a cut key from deleting where
// nothing is selected, whether or not assistive technology listens. Call it once the application
// exists; the guard lives as long as the application, and calling it again changes nothing.
void keep_typed_text_whole();
