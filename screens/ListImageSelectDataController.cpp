#include "screens/ListImageSelectDataController.h"

#include "screens/ListSelectViewController.h"

Array ListImageSelectDataController::tilesOf(const ListSelectViewController& chooser) const {
    return buildContentMenuWithImage(choiceTexts(chooser), chooser.images);
}
