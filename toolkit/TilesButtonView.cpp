/*
 * Passes the frame to the image view; the index starts at 0.
 */
#include "toolkit/TilesButtonView.h"

TilesButtonView::TilesButtonView(CGRect frame) : UIImageView(frame) {}
