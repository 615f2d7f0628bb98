/*
 * Add checks a style number and stores its recipe in a fixed array indexed by that number. Find
 * reads a slot back. BuiltInStyles fills one registry on its first call by running each family's
 * registration function in turn.
 */
#include "effects/StyleRegistry.h"

#include "effects/PixelFamilies.h"
#include "effects/RegionFamilies.h"
#include "effects/StyleFamilies.h"

#include <stdexcept>
#include <string>

void TStyleRegistry::Add(int style, TStyleRecipe recipe)
{
    if (style < kFirstStyle || style > kLastStyle)
        throw std::logic_error("style number out of range: " + std::to_string(style));
    // Untouched slots hold monostate, so a number that a second family also uses throws here
    // instead of overwriting the first recipe.
    if (!std::holds_alternative<std::monostate>(recipes_[style]))
        throw std::logic_error("style registered twice: " + std::to_string(style));
    recipes_[style] = std::move(recipe);
}

const TStyleRecipe& TStyleRegistry::Find(int style) const
{
    // Static, so the reference returned for an out-of-range number stays valid after the call.
    static const TStyleRecipe kNoDrawing;
    if (style < kFirstStyle || style > kLastStyle)
        return kNoDrawing;
    return recipes_[style];
}

const TStyleRegistry& BuiltInStyles()
{
    // Built once; if an Add throws, the exception leaves the first call and the next call tries
    // again.
    static const TStyleRegistry registry = [] {
        TStyleRegistry built;
        AddSqueezeStyles(built);
        AddSlideStyles(built);
        AddWipeStyles(built);
        AddMagnifyStyles(built);
        AddSplitStyles(built);
        AddFoldStyles(built);
        AddSmearStyles(built);
        AddFourPieceStyles(built);
        AddRoundStyles(built);
        AddCombStyles(built);
        AddRaggedStyles(built);
        AddCrossFadeStyles(built);
        AddRotationStyles(built);
        return built;
    }();
    return registry;
}
