#pragma once

#include "platform/Registry.h"

#include <span>
#include <string>

// imagesaver-tool settings PATH/NAME.002 [--builder-folder DIR]
// Reads a show as the saver started as PATH/NAME would, and prints the settings record.
int RunSettingsCommand(std::span<const std::string> args);

// The same on a given registry: the system's, where the saver reads it there.
int RunSettingsCommandOn(std::span<const std::string> args, const platform::Registry& registry);
