// The hub's side of the desktop's accessibility bus, in front of Qt's own bridge.
//
// Qt 6.4's bridge answers the bus's requests from one object, and it trusts every request to be
// what its interface declares: a property read for all of an interface (what any D-Bus browser
// sends first), a property written as a method, a request for an interface the element lacks, or
// offsets far past the text end the hub or hold it for minutes. The guard made here takes every
// request first. A request that matches what the element offers, as the bridge itself declares
// the element's interfaces, goes on to the bridge, unchanged or with its offsets brought within
// the text; any other gets the D-Bus error that says why; what the bridge cannot answer, the
// guard answers itself: all of an interface's properties, the text ranges within a rectangle, the
// character at an offset, the editable-text requests, and words and sentences, which the bridge
// counts alike whichever boundary is asked for.
#pragma once

// Stands the guard in front of the bridge on the accessibility bus, now if the bridge serves the
// bus already and else as soon as it starts to, each time it does, and keeps from standard error
// the warning that Qt's bus library writes for any message holding an empty signature. Call it
// once the application exists; calling it again changes nothing. Without an accessibility bus
// nothing else changes.
void guard_accessibility_bus();
