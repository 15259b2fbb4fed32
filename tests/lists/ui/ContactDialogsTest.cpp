// The contact dialogs and the contacts windows on real widgets: limits, validators, the
// fax-number rule, the delimiter setting, and the windows' commands through their dialogs.
#include <gmock/gmock.h>

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <fstream>

#include "lists/ListFailure.h"
#include "lists/RecordFields.h"
#include "lists/ui/CDlgAddContact.h"
#include "lists/ui/CDlgAddRemoveContact.h"
#include "lists/ui/CDlgDestinationList.h"
#include "lists/ui/CDlgListContacts.h"
#include "lists/ui/CDlgRemoveListDelimiter.h"
#include "lists/ui/CDlgSearchContact.h"
#include "lists/ui/ContactsWindows.h"
#include "outside/platform/IniFile.h"
#include "shell/CBroadcastApp.h"
#include "shell/ui/MessageBox.h"
#include "tests/lists/ListFixture.h"
#include "tests/outside/listdb/ListDbTestSupport.h"
#include "tests/support/TestEnv.h"
#include "tests/support/WidgetTest.h"

using testing::ElementsAre;

namespace {

using form::Child;
using form::Click;
using form::Type;

// Points the global application object at a temporary settings file and at the fixture's database
// folder, since the dialogs read both from there. Each test starts without saved settings or
// leftover message texts.
class ContactDialogsTest : public testing::Test {
protected:
    void SetUp() override
    {
        theApp.m_szIniFile = TestTempRoot() + "/lists-ui.ini";
        // A settings file left by an earlier test would change the fax-number rule, the date
        // format or the delimiter under test.
        std::remove(theApp.m_szIniFile.c_str());
        theApp.m_szDatabaseFolder = lists.Folder();
        // Taking the texts also empties the record, so messages from an earlier test cannot be
        // counted in this one.
        MessageBox::TakeShownTexts();
        // A list failure would normally end the program. Here it marks the running test as failed
        // and lets it go on.
        SetListFailureHandler([] { ADD_FAILURE() << "the program would end"; });
    }
    void TearDown() override { SetListFailureHandler(nullptr); }

    // Built together with the test object, before SetUp runs, so its folder is already known when
    // SetUp hands it to the application.
    ListFixture lists { "dialogs" };
};

TEST_F(ContactDialogsTest, CreateNewContactChecksTheFaxNumberAndKeepsItsLimits)
{
    lists.AddFaxList("Clients", { MakeContact("Ann", "555-0001") });
    ContactsOwner owner { lists.FaxLists(), lists.AssignList(), {} };
    CDlgFaxListContacts window(owner, nullptr);
    window.m_strListName = "Clients";
    window.m_strPhoneBookFile = "Clients.PHB";
    // The callback has to be registered before exec(), which does not return until the window
    // closes. All the work on the window therefore happens inside the callback, and its last step
    // must close the window or exec() would never come back.
    WhenModal<CDlgFaxListContacts>(&window, [&](CDlgFaxListContacts* w) {
        ContactsModel& model = w->Contacts();
        CDlgAddContact add(model, w);
        EXPECT_EQ(add.windowTitle(), "Create new contact");
        EXPECT_TRUE(Child<QPushButton>(&add, "addNextButton")->isDefault());
        // Opened with show() and not exec(), so the test goes on in the same function and can look
        // at the dialog after each click.
        add.show();
        // Qt reports a focus widget only for the active window, so the focus checks below depend
        // on this.
        QApplication::setActiveWindow(&add);
        // An empty fax number is refused with the focus on the field.
        Type(&add, "nameLineEdit", "Bob");
        Click(&add, "okButton");
        EXPECT_THAT(MessageBox::TakeShownTexts(),
            ElementsAre("The fax number contains invalid character(s).\nCheck Fax Number settings."));
        EXPECT_TRUE(add.isVisible());
        EXPECT_EQ(QApplication::focusWidget(), Child<QLineEdit>(&add, "faxNumberLineEdit"));
        // Hashmark is off: 555#1 is refused too.
        Type(&add, "faxNumberLineEdit", "555#1");
        Click(&add, "okButton");
        EXPECT_EQ(MessageBox::TakeShownTexts().size(), 1);
        // The ZIP code takes digits only, nine at most; the name 31 characters.
        Type(&add, "zipCodeLineEdit", "12ab345678901");
        EXPECT_EQ(Child<QLineEdit>(&add, "zipCodeLineEdit")->text(), "123456789");
        Type(&add, "nameLineEdit", QString(40, 'n'));
        EXPECT_EQ(Child<QLineEdit>(&add, "nameLineEdit")->text().size(), 31);
        // Add next stores and empties the fields; the same contact again is refused.
        Type(&add, "nameLineEdit", "Bob");
        Type(&add, "faxNumberLineEdit", "555-0002");
        // Add next keeps the dialog open for another contact and puts the focus back on the first
        // field. The ZIP code typed earlier is stored with Bob and then cleared.
        Click(&add, "addNextButton");
        EXPECT_TRUE(MessageBox::TakeShownTexts().isEmpty());
        EXPECT_EQ(Child<QLineEdit>(&add, "faxNumberLineEdit")->text(), "");
        EXPECT_EQ(QApplication::focusWidget(), Child<QLineEdit>(&add, "titleLineEdit"));
        Type(&add, "nameLineEdit", "Bob");
        Type(&add, "faxNumberLineEdit", "555-0002");
        // The ZIP code is typed again so that this entry matches the stored Bob in full, not just
        // in name and number.
        Type(&add, "zipCodeLineEdit", "123456789");
        Click(&add, "okButton");
        EXPECT_THAT(MessageBox::TakeShownTexts(),
            ElementsAre("Cannot add the new contact.\nThis record already exists in the database."));
        EXPECT_EQ(QApplication::focusWidget(), Child<QLineEdit>(&add, "titleLineEdit"));
        // The refusal left the other fields filled, so changing the number alone makes a new
        // contact. That is why the row for 555-0003 carries the ZIP code too.
        Type(&add, "faxNumberLineEdit", "555-0003");
        Click(&add, "okButton");
        EXPECT_EQ(add.result(), QDialog::Accepted);
        // One contact from the setup plus the two added here. New contacts go to the top, so the
        // last one added is row 0 and the one before it row 1.
        EXPECT_EQ(model.RowCount(), 3);
        EXPECT_EQ(model.Cell(0, 0), "555-0003");
        EXPECT_EQ(model.Cell(0, 10), "123456789");
        EXPECT_EQ(model.Cell(1, 0), "555-0002");
        w->done(QDialog::Accepted);
    });
    window.exec();
    EXPECT_EQ(window.m_nContactCount, 3);
}

TEST_F(ContactDialogsTest, ChangeDialogsTakeAnyZipAndTheImportsCaption)
{
    CDlgEditContact edit(nullptr, "Edit Imported Person");
    EXPECT_EQ(edit.windowTitle(), "Edit Imported Person");
    // The dialog is never shown, so isVisible() would be false for each button. isVisibleTo()
    // tells whether this one would appear if the dialog did.
    EXPECT_FALSE(Child<QPushButton>(&edit, "addNextButton")->isVisibleTo(&edit));
    ContactCells fields(12);
    fields[0] = "555#1";
    fields[2] = "Joe";
    // Letters, a dash and a space stay in the ZIP code here, while the dialog for new contacts
    // takes digits only. Imported records may hold such codes, and editing must not damage them.
    fields[10] = "AB-12 3CD";
    edit.SetFields(fields);
    edit.accept();
    EXPECT_THAT(MessageBox::TakeShownTexts(),
        ElementsAre("The fax number contains invalid character(s).\nCheck Fax Number settings."));
    // A refused accept() leaves the dialog open with its result still 0. The fax-number rule
    // applies to changes as well as to new contacts.
    EXPECT_EQ(edit.result(), 0);
    fields[0] = "555-1";
    edit.SetFields(fields);
    edit.accept();
    EXPECT_EQ(edit.result(), QDialog::Accepted);
    // The cells must come back exactly as they went in, including the ones this test left empty.
    EXPECT_EQ(edit.Fields(), fields);

    CDlgEditRemoveContact editRemoved(nullptr);
    EXPECT_EQ(editRemoved.windowTitle(), "Change Contact");
    EXPECT_TRUE(Child<QLineEdit>(&editRemoved, "dateRemovedLineEdit")->isReadOnly());
    EXPECT_TRUE(Child<QLineEdit>(&editRemoved, "timeRemovedLineEdit")->isReadOnly());
    // Fifteen characters hold the longest dotted IPv4 address: four groups of three digits and
    // three full stops.
    EXPECT_EQ(Child<QLineEdit>(&editRemoved, "ipAddressLineEdit")->maxLength(), 15);
}

TEST_F(ContactDialogsTest, SearchAcceptsWildcardsOnlyWhereTheRuleAllowsThem)
{
    struct Case {
        QString text;
        const char* by;
        int result;
        QStringList messages;
    };
    const QString badFax = "The fax number contains invalid character(s).\nCheck Fax Number settings.";
    // For a fax number the wildcards $ and ? are let through although they are not digits, while #
    // is still refused because its setting is off. The same text with # passes as a company name,
    // so the rule depends on the chosen button and not on the text alone.
    for (const Case& c : { Case { "555$", "faxNumberRadioButton", CDlgSearchContact::kSearch, {} },
             Case { "5?5", "faxNumberRadioButton", CDlgSearchContact::kSearch, {} },
             Case { "555#1", "faxNumberRadioButton", 0, { badFax } },
             Case { "555#1", "companyNameRadioButton", CDlgSearchContact::kSearch, {} },
             Case { "", "contactNameRadioButton", 0, { "Error. Empty String." } } }) {
        SCOPED_TRACE(c.text.toStdString());
        CDlgSearchContact search(nullptr);
        search.show();
        EXPECT_TRUE(Child<QRadioButton>(&search, "faxNumberRadioButton")->isChecked());
        Child<QRadioButton>(&search, c.by)->setChecked(true);
        Type(&search, "findLineEdit", c.text);
        QTest::keyClick(Child<QLineEdit>(&search, "findLineEdit"), Qt::Key_Return); // Enter searches
        // A result of 0 means the dialog refused to close, which must go together with a message.
        // A successful search shows none.
        EXPECT_EQ(search.result(), c.result);
        EXPECT_EQ(MessageBox::TakeShownTexts(), c.messages);
    }
    CDlgSearchContact search(nullptr);
    Child<QRadioButton>(&search, "companyNameRadioButton")->setChecked(true);
    Type(&search, "findLineEdit", "acme$");
    Click(&search, "searchButton");
    EXPECT_EQ(search.m_strFind, "acme$");
    EXPECT_EQ(search.m_nSearchBy, 2);
}

TEST_F(ContactDialogsTest, DelimiterDialogReadsAndWritesTheSharedKey)
{
    // Each case gives the stored value, the button it should select and the value written by OK. 7
    // and -1 stand for no button, so both fall back to comma and are saved as 0, while the valid 2
    // comes back unchanged.
    for (auto [stored, checked, written] : { std::tuple { "7", "commaRadioButton", "0" },
             std::tuple { "2", "tabRadioButton", "2" }, std::tuple { "-1", "commaRadioButton", "0" } }) {
        SCOPED_TRACE(stored);
        // The stream is a temporary that is closed at the end of this statement, so the file is
        // complete before the dialog reads it.
        std::ofstream(theApp.m_szIniFile) << "[Phone Book]\nDelimiter=" << stored << "\n";
        CDlgRemoveListDelimiter dialog(nullptr);
        EXPECT_EQ(dialog.windowTitle(), "Select Delimiter");
        EXPECT_TRUE(Child<QRadioButton>(&dialog, checked)->isChecked());
        Click(&dialog, "okButton");
        EXPECT_EQ(ini::ReadString(theApp.m_szIniFile, "Phone Book", "Delimiter", ""), written);
    }
    CDlgRemoveListDelimiter dialog(nullptr);
    // Starts from the 0 left by the last case. Choosing another button and cancelling must change
    // neither the file nor the member a caller reads.
    Child<QRadioButton>(&dialog, "spaceRadioButton")->setChecked(true);
    Click(&dialog, "cancelButton");
    EXPECT_EQ(ini::ReadString(theApp.m_szIniFile, "Phone Book", "Delimiter", ""), "0");
    EXPECT_EQ(dialog.m_nDelimiter, 0);
}

TEST_F(ContactDialogsTest, DestinationChooserOffersEveryListSorted)
{
    // Added in reverse order, so finding Alpha first shows that the chooser sorts the names and
    // does not keep the table's order.
    lists.AddFaxList("Zeta", {});
    lists.AddFaxList("Alpha", {});
    lists.AddRemoveList("Old numbers", {});
    CDlgDestinationFaxList faxLists("Copy_contacts_to_a_Fax_List.htm", nullptr);
    QComboBox* names = Child<QComboBox>(&faxLists, "listComboBox");
    ASSERT_EQ(names->count(), 2);
    EXPECT_EQ(names->itemText(0), "Alpha");
    EXPECT_EQ(names->currentText(), "Alpha");
    names->setCurrentIndex(1);
    Click(&faxLists, "okButton");
    EXPECT_EQ(faxLists.m_strListName, "Zeta");
    CDlgDestinationRemoveList removeLists("Copy_to_a_Remove_List.htm", nullptr);
    EXPECT_EQ(removeLists.windowTitle(), "Select Destination Remove List");
    names = Child<QComboBox>(&removeLists, "listComboBox");
    // Only one remove list was added, and the other is the master list that the fixture's database
    // already holds. It is offered as a destination like the rest.
    ASSERT_EQ(names->count(), 2);
    EXPECT_EQ(names->itemText(0), "MASTERREMOVELIST");
    EXPECT_EQ(names->itemText(1), "Old numbers");
}

TEST_F(ContactDialogsTest, RemoveListWindowAddsSeveralNumbersWithTheTimeTheDialogOpened)
{
    // Sets the display formats that the expected 2014.03.07 and 2:05 PM below depend on. They
    // change what is shown, not what is stored.
    std::ofstream(theApp.m_szIniFile) << "[Date_Format]\nDate=3\nTime=2\n";
    lists.AddRemoveList("MASTERREMOVELIST", { MakeRemoved("Joe", "555-1234") });
    // Filled inside the callbacks and read after the window has closed, so they have to live out
    // here.
    QString shownDate, shownTime;
    QObject owner;
    WhenModal<CDlgRemoveListContacts>(&owner, [&](CDlgRemoveListContacts* w) {
        EXPECT_EQ(w->windowTitle().toStdString(), "[" + lists.Folder() + "MASTERREMOVELIST.dbf]");
        auto* view = Child<QTableView>(w, "contactsTableView");
        EXPECT_EQ(view->model()->headerData(6, Qt::Horizontal).toString(), "Time removed");
        EXPECT_EQ(view->model()->index(0, 5).data().toString(), "2014.03.07");
        EXPECT_EQ(view->model()->index(0, 6).data().toString(), "2:05 PM");
        // Registered before the Add button is clicked, because that click does not return until
        // the add dialog has closed.
        WhenModal<CDlgAddRemoveContact>(w, [&](CDlgAddRemoveContact* add) {
            EXPECT_EQ(QApplication::focusWidget(), Child<QLineEdit>(add, "nameLineEdit"));
            shownDate = Child<QLineEdit>(add, "dateRemovedLineEdit")->text();
            shownTime = Child<QLineEdit>(add, "timeRemovedLineEdit")->text();
            for (const char* number : { "555-0001", "555-0002", "555-0003" }) {
                Type(add, "faxNumberLineEdit", number);
                Click(add, "addNextButton");
            }
            // The date and time are taken once, when the dialog opens. Adding a contact clears the
            // other fields but must leave these, so a batch of numbers shares one time of removal.
            EXPECT_EQ(Child<QLineEdit>(add, "dateRemovedLineEdit")->text(), shownDate);
            // Cancel only closes the dialog. The three contacts were stored by Add next and stay,
            // which makes four rows with Joe.
            Click(add, "cancelButton");
        });
        Click(w, "addButton");
        EXPECT_EQ(view->model()->rowCount(), 4);
        EXPECT_EQ(view->model()->index(0, 0).data().toString(), "555-0003");
        Click(w, "closeButton");
    });
    // Opens the window and blocks while the callback above drives it, then returns the final
    // number of contacts. The same number must also be in the catalogue's cached count.
    EXPECT_EQ(OpenRemoveListContacts(nullptr, "MASTERREMOVELIST", { lists.RemoveLists(), nullptr, {} }), 4);
    EXPECT_EQ(lists.CachedCount("MASTERREMOVELIST", false), 4);
    // The chosen format shows ten characters, four, two and two digits with two separators. The
    // stored date has no separators and is eight long, whatever format is set.
    ASSERT_EQ(shownDate.size(), 10);
    std::vector<RemoveContactRecord> stored = lists.Removed("MASTERREMOVELIST");
    ASSERT_EQ(stored.size(), 4u);
    // Record 0 is Joe from the setup, so the comparison starts with the first added contact and
    // holds the others against it.
    for (size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(FieldText(stored[i].dateRemoved), FieldText(stored[1].dateRemoved));
        EXPECT_EQ(FieldText(stored[i].timeRemoved), FieldText(stored[1].timeRemoved));
        EXPECT_EQ(FieldText(stored[i].dateRemoved).size(), 8u);
        EXPECT_EQ(FieldText(stored[i].timeRemoved).size(), 4u);
    }
    EXPECT_TRUE(MessageBox::TakeShownTexts().isEmpty());
}

TEST_F(ContactDialogsTest, HeadingClicksSortTheTableAndSearchSelectsAndF3Walks)
{
    lists.AddFaxList(
        "Clients", { MakeContact("Smith", "555-9"), MakeContact("Jones", "444-1"), MakeContact("Ames", "555-10") });
    QObject owner;
    WhenModal<CDlgFaxListContacts>(&owner, [&](CDlgFaxListContacts* w) {
        auto* view = Child<QTableView>(w, "contactsTableView");
        QHeaderView* header = view->horizontalHeader();
        EXPECT_EQ(header->sectionSize(0), 150);
        EXPECT_EQ(header->sectionSize(1), 50);
        // Reads a column from the view's model in its current order, so the result shows what the
        // user sees after sorting.
        auto column = [&](int c) {
            QStringList texts;
            for (int row = 0; row < view->model()->rowCount(); ++row)
                texts << view->model()->index(row, c).data().toString();
            return texts;
        };
        // Clicks 20 pixels inside the heading's left edge. A click on the border between two
        // headings would be taken as a resize and not as a sort.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(0) + 20, 5));
        // Numbers sort as text: 555-10 comes before 555-9 because 1 is less than 9 at the first
        // character that differs.
        EXPECT_EQ(column(0), QStringList({ "444-1", "555-10", "555-9" }));
        view->selectRow(1); // Ames, 555-10
        // A second click on the same heading reverses the order. The selected contact is the
        // middle one of three, so it is expected at row 1 both before and after.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(0) + 20, 5));
        EXPECT_EQ(column(0), QStringList({ "555-9", "555-10", "444-1" }));
        ASSERT_EQ(view->selectionModel()->selectedRows().size(), 1);
        EXPECT_EQ(view->selectionModel()->selectedRows()[0].row(), 1);

        WhenModal<CDlgSearchContact>(w, [](CDlgSearchContact* search) {
            // The $ stands for the rest of the number, so the search matches 555-9 and 555-10 but
            // not 444-1. In the reversed order those are rows 0 and 1.
            Type(search, "findLineEdit", "555$");
            Click(search, "searchButton");
        });
        Click(w, "searchButton");
        QModelIndexList selected = view->selectionModel()->selectedRows();
        ASSERT_EQ(selected.size(), 2);
        EXPECT_EQ(view->currentIndex().row(), 0);
        // The search selects both matches and makes the first one current. The first F3 stays on
        // that match and the second moves on to row 1, so the walk begins at the first match and
        // does not skip it.
        QTest::keyClick(view, Qt::Key_F3);
        EXPECT_EQ(view->currentIndex().row(), 0);
        QTest::keyClick(view, Qt::Key_F3);
        EXPECT_EQ(view->currentIndex().row(), 1);
        Click(w, "closeButton");
    });
    EXPECT_EQ(OpenFaxListContacts(nullptr, "Clients", { lists.FaxLists(), lists.AssignList(), {} }), 3);
    EXPECT_TRUE(MessageBox::TakeShownTexts().isEmpty());
    // An unknown list gives -1, which a caller can tell from the 0 of a list without contacts. No
    // callback is waiting here, so a window opened by mistake would block the test.
    EXPECT_EQ(OpenFaxListContacts(nullptr, "No such list", { lists.FaxLists(), lists.AssignList(), {} }), -1);
}

} // namespace
