/*
 * Answers questions about the navigation chain by following its non-owning links from a node
 * towards the first screen.
 */
#include "screens/Parent.h"

#include "screens/ScreenData.h"

std::string Parent::nextSegue() const {
    if (ParentPtr up = parent())
        if (ScreenDataPtr upScreen = up->screen(); upScreen && !upScreen->toSegue.empty())
            return ScreenData::nextSegueFrom(upScreen->toSegue);
    ScreenDataPtr own = screen();
    return own ? own->toSegue : std::string();
}

bool Parent::isParentScreen(const std::string& screenId) const {
    // Owns the ancestor being looked at, since the link leading to it does not.
    ParentPtr held;
    for (const Parent* node = this; node; node = (held = node->parent()).get())
        if (ScreenDataPtr nodeScreen = node->screen(); nodeScreen && nodeScreen->id == screenId) return true;
    return false;
}
