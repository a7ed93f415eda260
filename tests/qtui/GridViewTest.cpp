// The data grid on screen over a long list: the view reads the records where the data
// set keeps them, so showing, painting and scrolling 100,000 records costs what the
// screen shows, not what the list holds; the tick column and a title click work as the
// operator expects.
#include "qtui/QtUserInterface.h"

#include "db/ClientDataSet.h"
#include "db/DataSource.h"
#include "dbctrls/DBGrids.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTableView>
#include <gtest/gtest.h>

#include <malloc.h>

#include <memory>
#include <string>

namespace {

void Settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
}

long long HeapInUse() { return static_cast<long long>(mallinfo2().uordblks); }

// A form with a grid over a client data set of `count` cards.
struct TList {
    explicit TList(int count) {
        form = vcl::Create<vcl::TForm>(nullptr);
        form->SetName("ListForm");
        form->SetBounds(0, 0, 640, 480);
        cards = vcl::Create<db::TClientDataSet>(form);
        cards->SetName("Cards");
        cards->FieldDefs().Add("RCHECK", db::TFieldType::ftString, 1);
        cards->FieldDefs().Add("NAME", db::TFieldType::ftString, 16);
        cards->FieldDefs().Add("BONUS", db::TFieldType::ftFloat);
        cards->CreateDataSet();
        cards->DisableControls();
        for (int i = 1; i <= count; ++i)
            cards->AppendRecord({rtl::Variant(i % 7 == 0 ? "+" : "-"), rtl::Variant(std::to_string(7826010000000000LL + i)),
                                 rtl::Variant((count - i) * 0.5)});
        cards->First();
        cards->EnableControls();
        source = vcl::Create<db::TDataSource>(form);
        source->SetDataSet(cards);
        grid = vcl::Create<db::TDBGrid>(form);
        grid->SetName("Grid");
        grid->SetParent(form);
        grid->SetAlign(vcl::TAlign::alClient);
        grid->SetDataSource(source);
    }
    ~TList() { rtl::TObject::Free(form); }
    vcl::TForm* form;
    db::TClientDataSet* cards;
    db::TDataSource* source;
    db::TDBGrid* grid;
};

class GridView : public ::testing::Test {
protected:
    qtui::TQtUserInterface ui;
    vcl::TUserInterfaceScope installed{ui};

    QTableView* Show(TList& list) {
        list.form->Show();
        Settle();
        auto* view = qobject_cast<QTableView*>(ui.WidgetOf(list.grid));
        EXPECT_NE(view, nullptr);
        return view;
    }
    // What showing the list, painting it, and scrolling to its end and back costs the heap.
    long long ShowAndScroll(int count) {
        TList list(count);
        const long long before = HeapInUse();
        QTableView* view = Show(list);
        (void)view->grab();
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        (void)view->grab();
        view->verticalScrollBar()->setValue(0);
        (void)view->grab();
        const long long growth = HeapInUse() - before;
        EXPECT_EQ(view->model()->rowCount(), count);
        return growth;
    }
};

}  // namespace

TEST_F(GridView, AHundredThousandRecordsAreShownWhereTheyAreNotCopied) {
    // The same screens over a hundred times more records: the view keeps no copy of a
    // record, only the row geometry of Qt's header (a few words a row), far below what
    // the data set itself keeps of each record.
    const long long small = ShowAndScroll(1000);
    const long long large = ShowAndScroll(100000);
    const double perRecord = double(large - small) / 99000;
    TList sizes(1000);
    const double storePerRecord = double(sizes.cards->StoreMemoryBytes()) / 1000;
    EXPECT_LT(perRecord, 24.0) << "1,000 records: " << small << " bytes, 100,000: " << large;
    EXPECT_LT(perRecord, storePerRecord / 2) << "the data set keeps " << storePerRecord << " bytes a record";
}

TEST_F(GridView, TheLastRecordShowsWhenScrolledToAndATickShowsInItsColumn) {
    TList list(100000);
    QTableView* view = Show(list);
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    Settle();
    const QModelIndex last = view->model()->index(99999, 1);
    EXPECT_TRUE(view->viewport()->rect().intersects(view->visualRect(last)));
    EXPECT_EQ(last.data().toString(), QStringLiteral("7826010000100000"));
    EXPECT_EQ(list.cards->RecNo(), 1) << "scrolling the view moves no record";
    // A click on a record makes it current; the arrow of the indicator follows.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(last).center());
    Settle();
    EXPECT_EQ(list.cards->RecNo(), 100000);
    EXPECT_EQ(view->model()->headerData(99999, Qt::Vertical).toString(), QStringLiteral("\u25B8"));
    // A record moved by code comes into sight.
    list.cards->First();
    Settle();
    EXPECT_TRUE(view->viewport()->rect().intersects(view->visualRect(view->model()->index(0, 1))));
}

TEST_F(GridView, ATitleClickSortsTheRowsByThatColumn) {
    TList list(50);
    QTableView* view = Show(list);
    QHeaderView* titles = view->horizontalHeader();
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                      QPoint(titles->sectionViewportPosition(2) + 5, titles->height() / 2));
    Settle();
    // The bonuses fall with the card numbers: sorted by bonus, the last card comes first.
    EXPECT_EQ(list.cards->IndexFieldNames(), "BONUS");
    EXPECT_EQ(view->model()->index(0, 1).data().toString(), QStringLiteral("7826010000000050"));
    EXPECT_TRUE(titles->isSortIndicatorShown());
}

TEST_F(GridView, ThePeersOfAFormGoWithItAndAControlPutOnItLaterGetsOne) {
    auto list = std::make_unique<TList>(10);
    Show(*list);
    auto* later = vcl::Create<vcl::TPanel>(list->form);
    later->SetName("Later");
    later->SetCaption("Итого");
    later->SetBounds(10, 10, 100, 30);
    later->SetParent(list->form);
    Settle();
    QPointer<QWidget> panel = ui.WidgetOf(later);
    ASSERT_FALSE(panel.isNull());
    EXPECT_TRUE(panel->isVisible());
    later->SetLeft(50);
    Settle();
    EXPECT_EQ(panel->x(), 50) << "the widget follows the control's bounds";
    list.reset();
    Settle();
    EXPECT_TRUE(panel.isNull()) << "the widget went with its form";
}
