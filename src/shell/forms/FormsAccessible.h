#pragma once
// How a screen reader sees the forms. The interval field's line edit holds
// the keyboard focus, so that is the object announced: it is presented as a
// spin button with the field's value and bounds, named by the label whose
// buddy the field is, and with the line edit's text to read and edit. The
// About window, a plain widget, is presented as the dialog it is.

namespace tovinex {

// Installs the accessibility factory for both; once per program, before the
// first of them is made, since Qt keeps the first interface it makes for an
// object.
void InstallFormsAccessibility();

}  // namespace tovinex
