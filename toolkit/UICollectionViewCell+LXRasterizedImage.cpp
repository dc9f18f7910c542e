/*
 * Draws a cell into a temporary bitmap context and returns the resulting image.
 */
#include "toolkit/UICollectionViewCell+LXRasterizedImage.h"

#include "platform/ui/UIGraphics.h"

UIImagePtr LX_rasterizedImage(UICollectionViewCell& cell) {
    UIGraphicsBeginImageContextWithOptions(cell.bounds().size, cell.isOpaque(), 0);
    if (CGContext* context = UIGraphicsGetCurrentContext()) cell.renderInContext(*context);
    UIImagePtr image = UIGraphicsGetImageFromCurrentImageContext();
    // Balances the begin call, and must follow taking the image.
    UIGraphicsEndImageContext();
    return image;
}
