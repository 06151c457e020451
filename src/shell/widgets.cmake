# Widgets of the settings and About windows, the dialogs and the error box.
