#pragma once

#include "effects/StyleRegistry.h"

#include <span>

// One function per style family: each registers the styles of its table. A new family adds its
// function here and a call in BuiltInStyles.
void AddSqueezeStyles(TStyleRegistry& registry);
void AddSlideStyles(TStyleRegistry& registry);
void AddWipeStyles(TStyleRegistry& registry);
void AddMagnifyStyles(TStyleRegistry& registry);
void AddSplitStyles(TStyleRegistry& registry);
void AddFoldStyles(TStyleRegistry& registry);
void AddSmearStyles(TStyleRegistry& registry);
void AddFourPieceStyles(TStyleRegistry& registry);

// A single-piece style whose two axes follow the same family rule, each with its own setting
// (an anchor, a direction): the squeezes, slides, wipes and magnifications.
template <typename Setting>
struct TAxisStyle {
    int style;
    Setting horizontal;
    Setting vertical;
};

template <typename Setting>
using TAxisRule = TSpanPair (*)(Setting, const TAxis&);

template <typename Setting>
void AddAxisStyles(TStyleRegistry& registry, std::span<const TAxisStyle<Setting>> table,
                   TAxisRule<Setting> rule)
{
    for (const TAxisStyle<Setting>& row : table) {
        registry.Add(row.style, TPieceRecipe([row, rule](const TFrameQuantities& q) {
                         return TPieceList{PieceFrom(rule(row.horizontal, HorizontalAxis(q)),
                                                     rule(row.vertical, VerticalAxis(q)))};
                     }));
    }
}
