/*
 * Sets the view's tag on construction, so viewWithTag can find it.
 */
#include "toolkit/DisclosureView.h"

DisclosureView::DisclosureView(CGRect frame) : UIImageView(frame) { setTag(2000); }
