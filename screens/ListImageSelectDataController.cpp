/*
 * Pairs each choice's text with the chooser's list of images.
 */
#include "screens/ListImageSelectDataController.h"

Array ListImageSelectDataController::tilesOf(const ListChoices& chooser) const {
    return buildContentMenuWithImage(choiceTexts(chooser), chooser.choiceImages());
}
