/*
 * Passes the frame to the base class and sets the tag.
 */
#include "toolkit/MetroImageView.h"

MetroImageView::MetroImageView(CGRect frame) : UIImageView(frame) { setTag(4000); }
