#pragma once

// How a plug-in is laid out on the controller. The numbers are what the
// parameter-order file stores (VexlanCSMode) and what the mode buttons carry.
enum class PluginMode : int {
    InsertEffect = 0, // pages of the eight encoders only
    Instrument = 1,   // a 37-control home page, then pages of encoders and buttons
};

constexpr int modeNumber(PluginMode mode)
{
    return static_cast<int>(mode);
}
