// TIBDataBase: the database a running application reaches as window.IBDataBase. Connect
// opens an SQLite file by default (embedded, nothing to install), or the Qt SQL driver
// that its parameters name; SQL runs the application's statement and keeps its result
// set; the current record is read by field name, and rows become HTML table rows for
// HTML forms. A failed connect or statement is a script error with the driver's message.
#pragma once

#include "scriptbase/ScriptObject.h"

#include <QSqlRecord>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

class TIBDataBase : public ScriptClass<TIBDataBase> {
public:
    static std::span<const Member<TIBDataBase>> members();
    static constexpr UnknownIdResult kUnknownId = UnknownIdResult::Null;

    TIBDataBase();

    HRESULT Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS *params,
                   VARIANT *result, EXCEPINFO *excepInfo, UINT *argErr) override;

    // The parameter text: "NAME=value" pairs separated by ";" or line ends. DRIVER names
    // the Qt driver (QSQLITE when absent); HOST, PORT, USER, PASSWORD and OPTIONS go to it.
    // False with the reason in `error`.
    bool Connect(const QString &dbName, const QString &params, QString &error);
    void Disconnect();
    bool SQL(const QString &query, QString &error);
    int RecordCount() const { return int(rows_.size()); }
    // 1 for the first record, 0 when there is none.
    int RecNo() const { return recNo_; }
    void setRecNo(int recNo);
    // Rows StartRow..EndRow (1-based, clamped; EndRow 0 or less: to the last) as HTML
    // table rows, each value escaped; Mode 1 puts a header row of the field names first.
    QString GetHTMLRows(int startRow, int endRow, int mode) const;

protected:
    ~TIBDataBase() override;

private:
    void RecordCountMember(Invocation &call);
    void RecNoMember(Invocation &call);
    void ConnectMember(Invocation &call);
    void DisconnectMember(Invocation &call);
    void FieldByNameMember(Invocation &call);
    void GetHTMLRowsMember(Invocation &call);
    void SQLMember(Invocation &call);
    // Ends the call with a script error whose text is `message`.
    void failWith(Invocation &call, const QString &message);

    QString connectionName_;
    bool connected_ = false;
    QStringList fields_;
    std::vector<QSqlRecord> rows_;
    int recNo_ = 0;
    QString pendingError_;
};
