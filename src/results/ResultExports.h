#pragma once

#include "ExportCommon.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class Prompt;
class QWidget;
class RowSource;
class TDm;
class TfrmSelect;

// The CSV, Excel and OpenOffice buttons of the result windows. Each exports the window's
// editable copy when it shows it, else its query, walking every record; long exports show
// their progress and can be stopped, which leaves no file behind.
class ResultExports : public QObject
{
    Q_OBJECT
public:
    ResultExports(TDm& dm, Prompt& prompt, QWidget* window, QObject* parent = nullptr);

    void BtnCSVClick(TfrmSelect& form);
    void BtnToExcelClick(TfrmSelect& form);
    void BtnToOpenClick(TfrmSelect& form);

    // The rows a window exports: its copy in edit mode, else its open query; null when
    // neither. The rows the query has not fetched yet are fetched first from its own cursor
    // (waiting on the session; Cancel stops it), so the file holds what the grid holds.
    static std::unique_ptr<RowSource> rowsOf(TfrmSelect& form, TDm& dm);

private:
    enum class Sheet { Excel, Calc };
    // Runs a writer on the session's thread, the window going on meanwhile; Cancelled when
    // the user stopped it.
    ExportResult write(TfrmSelect& form, const QString& work, const std::function<ExportResult()>& writer);
    void exportSheet(TfrmSelect& form, Sheet kind);
    // The default file name: the table the query reads, with the given extension.
    static QString defaultFile(TfrmSelect& form, const QString& extension);

    TDm& FDm;
    Prompt& FPrompt;
    QPointer<QWidget> FWindow;
};
