// The data grid's peer: a table view over a model that reads the data set's records
// where they are. The model keeps no row: it knows how many records the data set's view
// has and which of the grid's columns show, and each cell on screen is drawn by the grid
// itself (TDBGrid::DrawCell: the window's colours, the tick column's box) from the record
// peeked at, so a list of any length costs what the screen shows.
#include "qtui/Peers.h"

#include "qtui/ColumnSort.h"
#include "qtui/Look.h"
#include "qtui/QtUserInterface.h"

#include "db/DataSet.h"
#include "dbctrls/DBGrids.h"

#include <QtCore/QAbstractTableModel>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractItemDelegate>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionButton>
#include <QtWidgets/QTableView>

#include <vector>

namespace qtui {
namespace {

// ---------------------------------------------------------------- the model

class TGridModel : public QAbstractTableModel {
public:
    TGridModel(db::TDBGrid& grid, QObject* parent) : QAbstractTableModel(parent), grid_(&grid) {}
    void Detach() { grid_ = nullptr; }

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : rows_; }
    int columnCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : static_cast<int>(columns_.size());
    }
    // The shown text of a cell (for whoever reads the model; the view draws through the
    // grid).
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !grid_ || !index.isValid()) return {};
        db::TDataSet* ds = grid_->DataSet();
        if (!ds || !ds->Active() || !ds->PeekRecord(index.row() + 1)) {
            if (ds) ds->EndPeek();
            return {};
        }
        QString text;
        if (db::TField* f = grid_->Columns()->Items(columns_[static_cast<std::size_t>(index.column())])->Field())
            text = Text(f->DisplayText());
        ds->EndPeek();
        return text;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Vertical) {
            // The indicator column: an arrow at the current record.
            if (role == Qt::DisplayRole) return section == current_ ? QStringLiteral("\u25B8") : QString();
            if (role == Qt::TextAlignmentRole) return QVariant(Qt::AlignCenter);
            return {};
        }
        if (role == Qt::DisplayRole && section >= 0 && section < static_cast<int>(titles_.size()))
            return titles_[static_cast<std::size_t>(section)];
        return {};
    }
    // A data set that reads its records in blocks may have more than it read so far.
    bool canFetchMore(const QModelIndex& parent) const override {
        return !parent.isValid() && grid_ && !exhausted_ && grid_->DataSet() && grid_->DataSet()->Active();
    }
    void fetchMore(const QModelIndex& parent) override {
        if (!canFetchMore(parent)) return;
        db::TDataSet* ds = grid_->DataSet();
        ds->PeekRecord(rows_ + 1);  // reads the next block, if there is one
        ds->EndPeek();
        const int rows = ds->RecordCount();
        if (rows <= rows_) {
            exhausted_ = true;
            return;
        }
        beginInsertRows(QModelIndex(), rows_, rows - 1);
        rows_ = rows;
        endInsertRows();
    }

    // Reads the numbers again; true when the columns changed (their widths then too).
    bool Refresh() {
        std::vector<int> columns;
        std::vector<QString> titles;
        db::TDataSet* ds = grid_ ? grid_->DataSet() : nullptr;
        const bool active = ds && ds->Active();
        if (grid_)
            for (int c = 0; c < grid_->Columns()->Count(); ++c)
                if (grid_->Columns()->Items(c)->Visible()) {
                    columns.push_back(c);
                    titles.push_back(Text(grid_->Columns()->Items(c)->TitleCaption()));
                }
        const int rows = active ? ds->RecordCount() : 0;
        if (columns != columns_ || titles != titles_ || ds != dataSet_ || active != active_) {
            beginResetModel();
            columns_ = std::move(columns);
            titles_ = std::move(titles);
            dataSet_ = ds;
            active_ = active;
            rows_ = rows;
            exhausted_ = false;
            endResetModel();
            return true;
        }
        // Rows hold nothing of their own: a longer or shorter view only changes the count.
        if (rows > rows_) {
            beginInsertRows(QModelIndex(), rows_, rows - 1);
            rows_ = rows;
            endInsertRows();
            exhausted_ = false;
        } else if (rows < rows_) {
            beginRemoveRows(QModelIndex(), rows, rows_ - 1);
            rows_ = rows;
            endRemoveRows();
            exhausted_ = false;
        }
        return false;
    }
    // The current record's row; the indicator moves with it.
    void SetCurrent(int row) {
        if (row == current_) return;
        const int old = current_;
        current_ = row;
        if (old >= 0 && old < rows_) emit headerDataChanged(Qt::Vertical, old, old);
        if (row >= 0 && row < rows_) emit headerDataChanged(Qt::Vertical, row, row);
    }
    int Current() const noexcept { return current_; }
    int GridColumn(int column) const { return columns_[static_cast<std::size_t>(column)]; }
    int ModelColumn(int gridColumn) const {
        for (std::size_t i = 0; i < columns_.size(); ++i)
            if (columns_[i] == gridColumn) return static_cast<int>(i);
        return -1;
    }

private:
    db::TDBGrid* grid_;
    const db::TDataSet* dataSet_ = nullptr;
    bool active_ = false;
    int rows_ = 0;
    int current_ = -1;
    bool exhausted_ = false;
    std::vector<int> columns_;
    std::vector<QString> titles_;
};

// ---------------------------------------------------------------- drawing a cell

class TGridDelegate : public QAbstractItemDelegate {
public:
    TGridDelegate(db::TDBGrid& grid, TGridModel& model, QObject* parent)
        : QAbstractItemDelegate(parent), grid_(&grid), model_(model) {}
    void Detach() { grid_ = nullptr; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QRect r = option.rect;
        const QPalette& palette = option.palette;
        painter->fillRect(r, palette.color(QPalette::Base));
        if (!grid_) return;
        db::TDataSet* ds = grid_->DataSet();
        // Work under way may be moving through the records while Qt repaints (a progress
        // window's step): only a record set at rest is read.
        if (!ds || !ds->Active() || ds->State() != db::TDataSetState::dsBrowse) return;
        try {
            if (!grid_->DrawCell(index.row() + 1, model_.GridColumn(index.column()),
                                 vcl::TRect{0, 0, r.width(), r.height()}))
                return;
        } catch (const std::exception&) {
            return;  // a cell the window cannot draw stays empty
        }
        painter->save();
        painter->setClipRect(r);
        painter->translate(r.topLeft());
        const QFont base = option.font;
        for (const vcl::TCanvasOp& op : grid_->Canvas()->Ops()) {
            const QRect rect(op.Rect.Left, op.Rect.Top, op.Rect.Width(), op.Rect.Height());
            const QColor brush = ColorOf(op.BrushColor, palette);
            switch (op.Kind) {
                case vcl::TCanvasOp::FillRect:
                    if (brush.isValid()) painter->fillRect(rect, brush);
                    break;
                case vcl::TCanvasOp::FrameRect:
                    painter->setPen(brush);
                    painter->drawRect(rect.adjusted(0, 0, -1, -1));
                    break;
                case vcl::TCanvasOp::TextOut:
                case vcl::TCanvasOp::TextRect: {
                    QFont f = base;
                    f.setBold(op.FontStyle & vcl::fsBold);
                    f.setItalic(op.FontStyle & vcl::fsItalic);
                    f.setUnderline(op.FontStyle & vcl::fsUnderline);
                    painter->setFont(f);
                    // Text on the selection colour in the default text colour is drawn in the
                    // selection's own text colour, as the platform's grid draws it.
                    QColor ink = ColorOf(op.FontColor, palette);
                    if (op.BrushColor == vcl::clHighlight && op.FontColor == vcl::clWindowText)
                        ink = palette.color(QPalette::HighlightedText);
                    painter->setPen(ink);
                    const QRect box = op.Kind == vcl::TCanvasOp::TextRect
                                          ? QRect(op.X, op.Rect.Top, std::max(0, op.Rect.Right - op.X), rect.height())
                                          : QRect(op.X, 0, r.width() - op.X, r.height());
                    painter->drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, Text(op.Text));
                    break;
                }
                case vcl::TCanvasOp::CheckBox: {
                    QStyleOptionButton box;
                    const int side = std::min({13, rect.width(), rect.height()});
                    box.rect = QRect(rect.left() + (rect.width() - side) / 2, rect.top() + (rect.height() - side) / 2,
                                     side, side);
                    box.state = (op.Checked ? QStyle::State_On : QStyle::State_Off) |
                                (op.Inactive ? QStyle::State_None : QStyle::State_Enabled);
                    box.palette = palette;
                    QStyle* style = option.widget ? option.widget->style() : QApplication::style();
                    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, option.widget);
                    break;
                }
                case vcl::TCanvasOp::Draw: ImageIcon(op.Image).paint(painter, QRect(op.X, op.Y, 16, 16)); break;
            }
        }
        painter->restore();
        // Grid lines, as the grid's options draw them.
        painter->setPen(palette.color(QPalette::Midlight));
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        painter->drawLine(r.topRight(), r.bottomRight());
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return QSize(60, option.fontMetrics.height() + 4);
    }

private:
    db::TDBGrid* grid_;
    TGridModel& model_;
};

// ---------------------------------------------------------------- the peer

class TGridPeer : public TPeer {
public:
    TGridPeer(TPeers& peers, db::TDBGrid& grid) : TPeer(peers, grid), grid_(grid) {
        auto* view = new QTableView;
        // The model and the delegate live with the view; the peer lets them go of the
        // grid when the grid goes.
        model_ = new TGridModel(grid, view);
        view->setModel(model_);
        delegate_ = new TGridDelegate(grid, *model_, view);
        view->setItemDelegate(delegate_);
        view->setSelectionMode(QAbstractItemView::NoSelection);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setTabKeyNavigation(false);
        view->setShowGrid(false);
        view->setWordWrap(false);
        view->setCornerButtonEnabled(false);
        view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        // Every row is as high as the grid's rows: the view never measures a row, which
        // is what keeps a list of any length cheap.
        QHeaderView* rows = view->verticalHeader();
        rows->setSectionResizeMode(QHeaderView::Fixed);
        rows->setMinimumSectionSize(1);
        rows->setFixedWidth(14);
        QHeaderView* titles = view->horizontalHeader();
        titles->setSectionResizeMode(QHeaderView::Interactive);
        titles->setHighlightSections(false);
        titles->setSectionsClickable(true);
        titles->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        SetWidget(view);
        Alias(view->viewport());
        view->viewport()->installEventFilter(&mouse_);
        mouse_.peer = this;
        QObject::connect(titles, &QHeaderView::sectionClicked, view, [this](int section) { TitleClick(section); });
    }
    ~TGridPeer() override { TGridPeer::Detach(); }

    void Detach() override {
        if (widget_) {
            model_->Detach();
            delegate_->Detach();
        }
        TPeer::Detach();
    }

    void Sync(vcl::TControlChange change) override {
        if (!control_ || !widget_) return;
        switch (change) {
            case vcl::TControlChange::Data:
            case vcl::TControlChange::ItemIndex:
            case vcl::TControlChange::Look: Schedule(); return;
            default: TPeer::Sync(change);
        }
    }
    bool WidgetTakesKey(const QKeyEvent& event) const override {
        // Tab leaves the grid (the windows take Tab movement out of their grids); every
        // other key is the grid's own.
        return (event.key() == Qt::Key_Tab || event.key() == Qt::Key_Backtab) &&
               !(event.modifiers() & Qt::ControlModifier);
    }
    bool Wheel(int delta) override {
        // The wheel moves the current record, a notch a record, as the platform's grid.
        if (control_) Input([this, delta] { grid_.UserWheel(delta > 0 ? 120 : -120, 0); });
        return true;
    }

protected:
    vcl::TColor DefaultColor() const override { return vcl::clWindow; }

private:
    QTableView* View() const { return static_cast<QTableView*>(widget_.data()); }

    // Many changes come at once (every record of a mass tick); the view catches up once,
    // when Qt next handles its events.
    void Schedule() {
        if (scheduled_) return;
        scheduled_ = true;
        QTimer::singleShot(0, widget_.data(), [this] {
            scheduled_ = false;
            Refresh();
        });
    }
    void Refresh() {
        if (!control_ || !widget_) return;
        QTableView* view = View();
        const int rowHeight = std::max(grid_.DefaultRowHeight(), view->fontMetrics().height() + 4);
        if (view->verticalHeader()->defaultSectionSize() != rowHeight)
            view->verticalHeader()->setDefaultSectionSize(rowHeight);
        view->horizontalHeader()->setVisible(grid_.Options() & db::dgTitles);
        view->verticalHeader()->setVisible(grid_.Options() & db::dgIndicator);
        if (model_->Refresh()) SizeColumns();
        // The current record stays in sight when it moved; the operator's own scrolling
        // is left alone otherwise.
        db::TDataSet* ds = grid_.DataSet();
        const int row = ds && ds->Active() && !ds->IsEmpty() ? ds->RecNo() - 1 : -1;
        if (row != model_->Current()) {
            model_->SetCurrent(row);
            if (row >= 0 && row < model_->rowCount(QModelIndex()) && model_->columnCount(QModelIndex()) > 0) {
                const int column = std::max(0, model_->ModelColumn(grid_.SelectedIndex()));
                view->scrollTo(model_->index(row, column));
            }
        }
        view->viewport()->update();
    }
    void SizeColumns() {
        QTableView* view = View();
        const QFontMetrics metrics(view->horizontalHeader()->font());
        // The grid measures in its own digit widths; the screen's font has wider ones.
        vcl::TCanvas measure;
        const double scale = std::max(
            1.0, double(QFontMetrics(view->font()).horizontalAdvance(QLatin1Char('0'))) / measure.TextWidth("0"));
        // The widest text of the first records counts too (within a limit): a number
        // longer than its field's display width is not cut on screen.
        const QFontMetrics data(view->font());
        std::vector<int> widest(static_cast<std::size_t>(model_->columnCount(QModelIndex())), 0);
        db::TDataSet* ds = grid_.DataSet();
        for (int row = 1; ds && ds->Active() && row <= std::min(40, model_->rowCount(QModelIndex())); ++row) {
            if (!ds->PeekRecord(row)) break;
            for (std::size_t i = 0; i < widest.size(); ++i)
                if (db::TField* f = grid_.Columns()->Items(model_->GridColumn(static_cast<int>(i)))->Field())
                    widest[i] = std::max(widest[i], data.horizontalAdvance(Text(f->DisplayText())) + 10);
        }
        if (ds) ds->EndPeek();
        for (int i = 0; i < model_->columnCount(QModelIndex()); ++i) {
            db::TColumn* column = grid_.Columns()->Items(model_->GridColumn(i));
            // The form code's width in this font, and never narrower than the title.
            const int title = metrics.horizontalAdvance(Text(column->TitleCaption())) + 16;
            const int text = std::min(widest[static_cast<std::size_t>(i)], 320);
            // A field of a long display width (a 122-character name) takes no more than
            // a reasonable share of the screen; its widest text decides within that.
            const int form = std::min(static_cast<int>(column->Width() * scale) + 4, 400);
            view->setColumnWidth(i, std::max({form, title, text}));
        }
        view->horizontalHeader()->setSortIndicatorShown(sortColumn_ >= 0);
        if (sortColumn_ >= 0) {
            const int section = model_->ModelColumn(sortColumn_);
            if (section >= 0)
                view->horizontalHeader()->setSortIndicator(section,
                                                           sortDescending_ ? Qt::DescendingOrder : Qt::AscendingOrder);
        }
    }
    // A title click: the window's handler, or else the rows sorted by that column (a
    // second click on the same column the other way round).
    void TitleClick(int section) {
        if (!control_ || section < 0 || section >= model_->columnCount(QModelIndex())) return;
        const int column = model_->GridColumn(section);
        Input([this, column] {
            if (grid_.OnTitleClick) {
                grid_.UserClickTitle(column);
                return;
            }
            const bool descending = column == sortColumn_ && !sortDescending_;
            if (SortByColumn(grid_, column, descending)) {
                sortColumn_ = column;
                sortDescending_ = descending;
            }
        });
        Refresh();
        SizeColumns();
    }

    struct TMouse : QObject {
        TGridPeer* peer = nullptr;
        bool eventFilter(QObject*, QEvent* event) override {
            const auto type = event->type();
            if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
                type != QEvent::MouseButtonRelease && type != QEvent::MouseMove)
                return false;
            auto& m = static_cast<QMouseEvent&>(*event);
            if (type == QEvent::MouseMove) return m.buttons() != Qt::NoButton;  // no drag selection
            if (m.button() != Qt::LeftButton) return false;
            if (type == QEvent::MouseButtonRelease || !peer->control_) return true;
            const QModelIndex index = peer->View()->indexAt(m.position().toPoint());
            peer->View()->setFocus(Qt::MouseFocusReason);
            if (!index.isValid()) return true;
            const int record = index.row() + 1, column = peer->model_->GridColumn(index.column());
            db::TDBGrid& grid = peer->grid_;
            const bool dbl = type == QEvent::MouseButtonDblClick;
            peer->Input([&grid, record, column, dbl] {
                grid.UserClickRecord(record, column);
                if (dbl) grid.DblClick();
            });
            peer->Refresh();
            return true;
        }
    };

    db::TDBGrid& grid_;
    TGridModel* model_;
    TGridDelegate* delegate_ = nullptr;
    TMouse mouse_;
    bool scheduled_ = false;
    int sortColumn_ = -1;
    bool sortDescending_ = false;
};

}  // namespace

std::unique_ptr<TPeer> MakeGridPeer(TPeers& peers, vcl::TControl& control) {
    if (auto* grid = dynamic_cast<db::TDBGrid*>(&control)) return std::make_unique<TGridPeer>(peers, *grid);
    return nullptr;
}

}  // namespace qtui
