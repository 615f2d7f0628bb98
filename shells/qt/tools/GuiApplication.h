#pragma once

// Starts the one Qt GUI application the commands that draw text need (fonts live there). Without
// a display it runs on the offscreen platform, so the tool works on a machine with no screen.
void EnsureGuiApplication();
