# The tray icon, its faces and balloons, and the clipboard.
