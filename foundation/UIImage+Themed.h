#pragma once

// Icons that follow the user's image theme, and the image operations they rest on.
//
// An icon is in the bundle once per theme colour (its base name followed by the theme name,
// "metrodisclosureBlue"), once as a plain picture for every theme, or once as a black master
// ("metrodisclosureBlack"; a red master or "unknownBlack" stand in); a master is tinted at
// run time with the theme's image colour.
//
// Main thread: the lookups read the current theme and preferences.

#include <string>
#include <vector>

#include "platform/ui/UIColor.h"
#include "platform/ui/UIImage.h"

// ----- Themed lookups (arguments are bundle image base names) -----

// The base name followed by the imagetheme preference when the bundle has it, else
// themedimageNamed1.
UIImagePtr themedimageNamed(const std::string& name);
// The base name followed by the bartheme preference, else the base name itself; nullptr
// when neither is in the bundle.
UIImagePtr barthemedimageNamed(const std::string& name);
// themedimageNamed1 with the current theme's image colour.
UIImagePtr themedimageNamed1(const std::string& name);
// The bundle image of exactly that name, untinted, when there is one; else the first master
// of name + "Black", name + "Red" and "unknownBlack" with its dark parts painted in the
// colour. nullptr only when the bundle has none of them.
UIImagePtr themedimageNamed1(const std::string& name, const UIColor& color);

// ----- Tinting and masking -----

// maskUIImage of the bundle image of that name (nullptr when there is none).
UIImagePtr maskImage(const std::string& name, const UIColor& color);
// A silhouette: every pixel keeps the image's alpha and takes the colour. Same size and scale.
UIImagePtr maskUIImage(const UIImagePtr& image, const UIColor& color);
// The dark parts of the named image painted in the colour: black lets the colour through,
// white masks it out, grey lets it through in part (transparent counts as white). nullptr
// when the bundle has no such image.
UIImagePtr maskImageWithWhite(const std::string& name, const UIColor& color);
// The second image drawn over the first, stretched to the first's size; the first's size and
// scale.
UIImagePtr drawImages(const UIImagePtr& image, const UIImagePtr& image2);
// The image over a fill of the colour, with the pixels whose red, green and blue bytes lie
// within the ranges made transparent (so the colour shows there). searchColor holds the
// minimum and maximum of each of red, green and blue on the 0-255 scale: six numbers; with
// fewer no pixel is in range. The result has the image's size in points at scale 1.
UIImagePtr maskColor(const UIImagePtr& image, const std::vector<double>& searchColor, const UIColor& color);
// The image with the pixels near the colour made fully transparent: each of red, green and
// blue (premultiplied bytes) within tolerance / 2 of the colour's own byte, bounds included.
// A grey colour counts with red = green = blue; a pattern colour removes nothing. Scale 1.
UIImagePtr replaceColor(const UIColor& color, const UIImagePtr& image, float tolerance);

// ----- Other image operations -----

// A picture of the size, at the screen's scale, filled with the colour.
UIImagePtr imageWithColor(const UIColor& color, CGSize size);
// The image redrawn at the size, at the screen's scale.
UIImagePtr resizeImage(const UIImagePtr& image, CGSize size);
UIImagePtr resizeImageNamed(const std::string& name, CGSize size);
// A stretchable copy: the insets keep their pixels, the middle stretches.
UIImagePtr resizableImageWithCapInsets2(const UIImagePtr& image, UIEdgeInsets capInsets);

// Whether the bundle holds an image of that name (name.png or name@2x.png in images/).
bool bundleHasImageNamed(const std::string& name);
