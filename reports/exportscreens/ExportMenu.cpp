#include "reports/exportscreens/ExportMenu.h"

#include "foundation/LocalizedStrings.h"
#include "reports/export/ExportCode.h"

ExportMenu::ExportMenu()
    : rows_{
          {LocalizedStrings::SaveCSV(), "savecsv", ExportCode::SaveCSV},
          {LocalizedStrings::SavePDF(), "savepdf", ExportCode::SavePDF},
          {LocalizedStrings::SaveXLS(), "savexls", ExportCode::SaveXLS},
          {LocalizedStrings::MailCSV(), "mailcsv", ExportCode::MailCSV},
          {LocalizedStrings::MailPDF(), "mailpdf", ExportCode::MailPDF},
          {LocalizedStrings::MailXLS(), "mailxls", ExportCode::MailXLS},
      },
      title_(LocalizedStrings::Options()) {}

CGSize ExportMenu::popupContentSize() const {
    const double n = double((rows_.size() + 1) / 2);
    // The bar and the rows, then the list's search bar, which would otherwise push the last
    // row out of the box.
    return CGSize{popupWidth, 50 * (n + 1) + 15 * (n + 2) + searchBarHeight};
}
