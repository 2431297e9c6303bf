#include "app/gui/palette.h"

namespace zpx::gui {

const Palette RC{
    .canvas = "#07080a",
    .surface = "#0d0d0d",
    .elevated = "#101111",
    .card = "#161618",
    .hairline = "#242728",
    .hairline2 = "#33373a",
    .ink = "#f4f4f6",
    .body = "#cdcdcd",
    .mute = "#9c9c9d",
    .ash = "#6a6b6c",
    .onwhite = "#06201d",
    .accent = "#2dd4bf",
    .accent2 = "#38bdf8",
    .accent_soft = "#0e2422",
    .ok = "#59d499",
    .eco = "#38bdf8",
    .gap = "#ffc533",
};

const Colour PRIMARY_HOVER = "#5eead4";

const std::string_view FONT = "Segoe UI";

}  // namespace zpx::gui
