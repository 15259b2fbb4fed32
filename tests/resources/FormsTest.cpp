#include <gtest/gtest.h>

#include <memory>

#include "FormList.h"
#include "tests/support/WindowTexts.h"

// A form's label that has nothing to jump to shows its "&" ("&Date:"): every form is built as
// its dialog builds it and looked at, also those only other dialogs open.
TEST(FormsTest, NoFormShowsAStrayAmpersand)
{
    QStringList strays;
    for (const FormMaker& form : AllForms()) {
        SCOPED_TRACE(form.name);
        std::unique_ptr<QWidget> widget(form.make());
        strays << StrayAmpersands(widget.get());
    }
    EXPECT_TRUE(strays.isEmpty()) << strays.join(QLatin1Char('\n')).toStdString();
}
