/*
 * Builds the editor area's fixed widget tree once, in the constructor: a tab widget with four
 * pages, each holding a UTF-8 Scintilla editor, plus an empty button strip above the editor on the
 * SQL and Script pages. The SQL page's editor sits in a vertical splitter, which placeResults
 * later extends with the result area. fill hands the widget pointers to the editors' view. Every
 * widget has a parent, so Qt's ownership frees them together with the panel.
 */
#include "EditorAreaPanel.h"

#include "EditorsController.h"
#include "NamedWidgets.h"

#include <Qsci/qsciscintilla.h>

#include <QHBoxLayout>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QsciScintilla* editor(const char* name, QWidget* parent)
{
    auto* e = named(new QsciScintilla(parent), name);
    // Text is exchanged with the editor as UTF-8, so statements with non-ASCII names keep their
    // characters.
    e->setUtf8(true);
    return e;
}

// An empty strip with a layout; the editor bar fills it with its buttons.
QWidget* strip(const char* name, QWidget* parent)
{
    auto* w = named(new QWidget(parent), name);
    w->setLayout(new QHBoxLayout);
    w->layout()->setContentsMargins(0, 0, 0, 0);
    return w;
}

} // namespace

EditorAreaPanel::EditorAreaPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("EditorAreaPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    PageControlScript = named(new QTabWidget(this), "PageControlScript");
    layout->addWidget(PageControlScript);

    // page() must give a widget that has a layout, since every tab's contents are added through
    // layout().
    TabSheetSql = page("TabSheetSql");
    SpeedBarSql = strip("SpeedBarSql", TabSheetSql);
    TabSheetSql->layout()->addWidget(SpeedBarSql);
    SplitterSql = named(new QSplitter(Qt::Vertical, TabSheetSql), "SplitterSql");
    // Created as a child of the splitter, the editor becomes its first pane, index 0.
    MemoSql = editor("MemoSql", SplitterSql);
    // Pane 0 is the editor, and it cannot be dragged shut, however much room the results take.
    SplitterSql->setCollapsible(0, false);
    TabSheetSql->layout()->addWidget(SplitterSql);
    PanelParamBy = named(new QWidget(TabSheetSql), "PanelParamBy");
    PanelParamBy->setLayout(new QVBoxLayout);
    PanelParamBy->layout()->setContentsMargins(0, 0, 0, 0);
    TabSheetSql->layout()->addWidget(PanelParamBy);
    PageControlScript->addTab(TabSheetSql, QStringLiteral("SQL Editor"));

    TabSheetScript = page("TabSheetScript");
    SpeedBarScript = strip("SpeedBarScript", TabSheetScript);
    TabSheetScript->layout()->addWidget(SpeedBarScript);
    MemoScript = editor("MemoScript", TabSheetScript);
    TabSheetScript->layout()->addWidget(MemoScript);
    PageControlScript->addTab(TabSheetScript, QStringLiteral("Script"));

    TabSheetMetadata = page("TabSheetMetadata");
    MemoMetadata = editor("MemoMetadata", TabSheetMetadata);
    TabSheetMetadata->layout()->addWidget(MemoMetadata);
    PageControlScript->addTab(TabSheetMetadata, QStringLiteral("Metadata"));

    TabSheetInsertUpdate = page("TabSheetInsertUpdate");
    MemoInsertUpdate = editor("MemoInsertUpdate", TabSheetInsertUpdate);
    TabSheetInsertUpdate->layout()->addWidget(MemoInsertUpdate);
    PageControlScript->addTab(TabSheetInsertUpdate, QStringLiteral("Script Insert/Update"));
}

void EditorAreaPanel::placeResults(QWidget* results)
{
    SplitterSql->addWidget(results);
    // The editor and the results share the area 3:2 and keep that share as the window
    // grows; left to their size hints the results got a strip of a few rows.
    SplitterSql->setStretchFactor(0, 3);
    SplitterSql->setStretchFactor(1, 2);
    // Starts with a 300:200 split, the same 3:2 ratio, before the window has a size of its own.
    SplitterSql->setSizes({300, 200});
}

void EditorAreaPanel::fill(EditorsView& view) const
{
    // Only pointers are copied and the widgets stay owned by this panel; SplitterSql and
    // TabSheetInsertUpdate are not handed over.
    view.PageControlScript = PageControlScript;
    view.TabSheetSql = TabSheetSql;
    view.TabSheetScript = TabSheetScript;
    view.TabSheetMetadata = TabSheetMetadata;
    view.SpeedBarSql = SpeedBarSql;
    view.SpeedBarScript = SpeedBarScript;
    view.PanelParamBy = PanelParamBy;
    view.MemoSql = MemoSql;
    view.MemoScript = MemoScript;
    view.MemoMetadata = MemoMetadata;
    view.MemoInsertUpdate = MemoInsertUpdate;
}
