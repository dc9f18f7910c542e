#pragma once

// A picture of a collection view cell as it looks now: a bitmap of the cell's bounds at the
// screen's scale (opaque when the cell is), the cell and its subviews drawn into it.

#include "platform/ui/UICollectionViewCell.h"
#include "platform/ui/UIImage.h"

UIImagePtr LX_rasterizedImage(UICollectionViewCell& cell);
