#include "runtime/TIBDataBase.h"

#include "platform/text/Cp1251.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

#include <limits>

namespace {

QString fromScript(const std::string &text) { return cp1251::toQString(text); }
std::string toScript(const QString &text) { return cp1251::fromQString(text); }

QString driverMessage(const QSqlError &error)
{
    const QString text = error.text().trimmed();
    return text.isEmpty() ? QStringLiteral("Ошибка базы данных") : text;
}

} // namespace

std::span<const Member<TIBDataBase>> TIBDataBase::members()
{
    static const Member<TIBDataBase> table[] = {
        {1, "RecordCount", MemberKind::Get, "", &TIBDataBase::RecordCountMember},
        {2, "RecNo", MemberKind::GetPut, "i", &TIBDataBase::RecNoMember},
        {3, "Connect", MemberKind::Method, "ss", &TIBDataBase::ConnectMember},
        {4, "Disconnect", MemberKind::Method, "", &TIBDataBase::DisconnectMember},
        {5, "FieldByName", MemberKind::Method, "si", &TIBDataBase::FieldByNameMember},
        {6, "GetHTMLRows", MemberKind::Method, "iii", &TIBDataBase::GetHTMLRowsMember},
        {7, "SQL", MemberKind::Method, "s", &TIBDataBase::SQLMember},
    };
    return table;
}

TIBDataBase::TIBDataBase()
    : connectionName_(QStringLiteral("IBDataBase-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

TIBDataBase::~TIBDataBase()
{
    Disconnect();
}

HRESULT TIBDataBase::Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS *params,
                            VARIANT *result, EXCEPINFO *excepInfo, UINT *argErr)
{
    pendingError_.clear();
    const HRESULT hr = ScriptClass<TIBDataBase>::Invoke(id, iid, locale, flags, params, result, excepInfo, argErr);
    if (hr == DISP_E_EXCEPTION && excepInfo) {
        *excepInfo = EXCEPINFO{};
        excepInfo->bstrSource = SysAllocString(u"IBDataBase");
        excepInfo->bstrDescription = SysAllocString(pendingError_.toStdU16String());
        excepInfo->scode = E_FAIL;
    }
    return hr;
}

bool TIBDataBase::Connect(const QString &dbName, const QString &params, QString &error)
{
    Disconnect();
    QString driver = QStringLiteral("QSQLITE");
    QString host, user, password, options;
    int port = -1;
    for (const QString &pair : params.split(QRegularExpression(QStringLiteral("[;\\r\\n]")), Qt::SkipEmptyParts)) {
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        if (equals < 0) continue;
        const QString key = pair.left(equals).trimmed().toUpper();
        const QString value = pair.mid(equals + 1).trimmed();
        if (key == QLatin1String("DRIVER")) driver = value.toUpper();
        else if (key == QLatin1String("HOST")) host = value;
        else if (key == QLatin1String("PORT")) port = value.toInt();
        else if (key == QLatin1String("USER")) user = value;
        else if (key == QLatin1String("PASSWORD")) password = value;
        else if (key == QLatin1String("OPTIONS")) options = value;
    }
    if (!QSqlDatabase::isDriverAvailable(driver)) {
        error = QStringLiteral("Драйвер базы данных %1 не установлен").arg(driver);
        return false;
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, connectionName_);
        db.setDatabaseName(dbName);
        if (!host.isEmpty()) db.setHostName(host);
        if (port > 0) db.setPort(port);
        if (!user.isEmpty()) db.setUserName(user);
        if (!options.isEmpty()) db.setConnectOptions(options);
        if (db.open(user, password)) {
            connected_ = true;
            return true;
        }
        error = driverMessage(db.lastError());
    }
    QSqlDatabase::removeDatabase(connectionName_);
    return false;
}

void TIBDataBase::Disconnect()
{
    fields_.clear();
    rows_.clear();
    recNo_ = 0;
    if (!QSqlDatabase::contains(connectionName_)) return;
    QSqlDatabase::database(connectionName_, false).close();
    QSqlDatabase::removeDatabase(connectionName_);
    connected_ = false;
}

bool TIBDataBase::SQL(const QString &query, QString &error)
{
    if (!connected_) {
        error = QStringLiteral("Нет соединения с базой данных");
        return false;
    }
    QSqlQuery statement(QSqlDatabase::database(connectionName_, false));
    statement.setForwardOnly(true);
    if (!statement.exec(query)) {
        error = driverMessage(statement.lastError());
        return false;
    }
    // The result set is kept whole, so that records can be visited in any order.
    fields_.clear();
    rows_.clear();
    if (statement.isSelect()) {
        const QSqlRecord shape = statement.record();
        for (int i = 0; i < shape.count(); ++i) fields_ << shape.fieldName(i);
        while (statement.next()) rows_.push_back(statement.record());
    }
    recNo_ = rows_.empty() ? 0 : 1;
    return true;
}

void TIBDataBase::setRecNo(int recNo)
{
    if (rows_.empty()) recNo_ = 0;
    else recNo_ = std::clamp(recNo, 1, int(rows_.size()));
}

QString TIBDataBase::GetHTMLRows(int startRow, int endRow, int mode) const
{
    QString html;
    if (mode == 1) {
        html += QStringLiteral("<tr>");
        for (const QString &name : fields_) html += QStringLiteral("<th>") + name.toHtmlEscaped() + QStringLiteral("</th>");
        html += QStringLiteral("</tr>\r\n");
    }
    const int count = int(rows_.size());
    const int first = std::max(startRow, 1);
    const int last = endRow <= 0 ? count : std::min(endRow, count);
    for (int row = first; row <= last; ++row) {
        const QSqlRecord &record = rows_[size_t(row - 1)];
        html += QStringLiteral("<tr>");
        for (int i = 0; i < record.count(); ++i)
            html += QStringLiteral("<td>") + record.value(i).toString().toHtmlEscaped() + QStringLiteral("</td>");
        html += QStringLiteral("</tr>\r\n");
    }
    return html;
}

void TIBDataBase::failWith(Invocation &call, const QString &message)
{
    pendingError_ = message;
    call.fail(DISP_E_EXCEPTION);
}

void TIBDataBase::RecordCountMember(Invocation &call)
{
    call.returnInt(RecordCount());
}

void TIBDataBase::RecNoMember(Invocation &call)
{
    if (!call.isPut()) {
        call.returnInt(RecNo());
        return;
    }
    setRecNo(call.putInt());
    call.returnNull();
}

void TIBDataBase::ConnectMember(Invocation &call)
{
    QString error;
    if (!Connect(fromScript(call.textArg(0)), fromScript(call.textArg(1)), error)) {
        failWith(call, error);
        return;
    }
    call.returnBool(true);
}

void TIBDataBase::DisconnectMember(Invocation &call)
{
    Disconnect();
    call.returnNull();
}

void TIBDataBase::FieldByNameMember(Invocation &call)
{
    if (recNo_ == 0) {
        failWith(call, QStringLiteral("Нет текущей записи"));
        return;
    }
    const QSqlRecord &record = rows_[size_t(recNo_ - 1)];
    const QString name = fromScript(call.textArg(0));
    const int index = record.indexOf(name);
    if (index < 0) {
        failWith(call, QStringLiteral("Поле %1 не найдено").arg(name));
        return;
    }
    const QVariant value = record.value(index);
    if (value.isNull()) {
        call.returnNull();
        return;
    }
    // A blob field comes as its bytes, one character each.
    if (call.intArg(1) != 0) {
        const QByteArray bytes = value.toByteArray();
        call.returnText(std::string_view(bytes.constData(), size_t(bytes.size())));
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: {
        const qlonglong number = value.toLongLong();
        if (number >= std::numeric_limits<std::int32_t>::min() && number <= std::numeric_limits<std::int32_t>::max())
            call.returnInt(std::int32_t(number));
        else
            call.returnDouble(double(number));
        return;
    }
    case QMetaType::Double:
    case QMetaType::Float:
        call.returnDouble(value.toDouble());
        return;
    default:
        call.returnText(toScript(value.toString()));
    }
}

void TIBDataBase::GetHTMLRowsMember(Invocation &call)
{
    call.returnText(toScript(GetHTMLRows(call.intArg(0), call.intArg(1), call.intArg(2))));
}

void TIBDataBase::SQLMember(Invocation &call)
{
    QString error;
    if (!SQL(fromScript(call.textArg(0)), error)) {
        failWith(call, error);
        return;
    }
    call.returnInt(RecordCount());
}
