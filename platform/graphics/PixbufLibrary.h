#pragma once

// gdk-pixbuf, the reader of the picture formats other than PNG, opened the first time such a
// picture is decoded: a run that shows only PNG pictures (the bundle's) never loads it nor the
// libraries it brings (gio, gmodule, libjpeg and their own). The program is linked without it,
// and PixbufLibrary.cpp defines the gdk-pixbuf functions the decoder calls as stubs that call
// through to it (see platform/foundation/LazyLibrary.h). Without the library no loader is
// made, so no picture of those formats decodes; the stubs answer as gdk-pixbuf does when it
// fails.

#include "platform/foundation/LazyLibrary.h"

LazyLibrary& pixbufLibrary();
