#pragma once

// Stands in for Query Studio and the table designers until they land: a screen reached by
// their segues that shows what the real one would open with. The studio's stand-in shows the
// opening screen's extraData when it is a string (what the studio puts in its first tab); a
// designer's shows the table it would edit (the opening screen's selected row, when that
// screen's last action was edit) or nothing for a new table. Titled by its description. It
// makes no data controller: the real screens' classes are not there yet.

#include <memory>
#include <string>

#include "screens/BaseViewController.h"

class UIStoryboard;
class UITextView;

class StandInScreen : public BaseViewController {
public:
    enum class Kind { QueryStudio, TableDesigner };

    explicit StandInScreen(Kind kind) : kind_(kind) {}
    std::string className() const override { return "StandInScreen"; }

    // The scenes "QueryStudioStandIn" and "TableDesignerStandIn", and the segues "QUERY_STUDIO",
    // "SEGUE_MYSQL_TABLE", "SEGUE_ORACLE_TABLE" and "SEGUE_TABLE" that push them.
    static void registerScenes(UIStoryboard& storyboard);

    // Only the look: no data controller, no toolbar.
    void initProperties() override;
    void viewDidLoad() override;

    // What the screen shows.
    std::string text() const;

private:
    Kind kind_;
    std::shared_ptr<UITextView> textView_;
};
