#pragma once

// Stands in for the table designers until they land: a screen reached by their segues that
// shows what the real one would open with, the table it would edit (the opening screen's
// selected row, when that screen's last action was edit) or nothing for a new table. Titled
// by its description. It makes no data controller: the designers' classes are not there yet.

#include <memory>
#include <string>

#include "screens/BaseViewController.h"

class UIStoryboard;
class UITextView;

class StandInScreen : public BaseViewController {
public:
    std::string className() const override { return "StandInScreen"; }

    // The scene "TableDesignerStandIn" and the segues "SEGUE_MYSQL_TABLE", "SEGUE_ORACLE_TABLE"
    // and "SEGUE_TABLE" that push it.
    static void registerScenes(UIStoryboard& storyboard);

    // Only the look: no data controller, no toolbar.
    void initProperties() override;
    void viewDidLoad() override;

    // What the screen shows.
    std::string text() const;

private:
    std::shared_ptr<UITextView> textView_;
};
