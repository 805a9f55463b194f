/*
 * Backs the server's two command-line tools. runSqlCommand connects to the named account set
 * through the ConnectAct method of ServerApi and translates the statement only to learn its kind.
 * It then sends a select through the Open route and anything else through /v1/execute, prints rows
 * or a count, and disconnects. runTranslateCommand needs no session: it builds an AccountSet over
 * the registry's template and prints the translator's output. Both report failures on err with a
 * "shopdesk-server:" prefix and return 1, or return 0 on success.
 */
#include "CommandLine.h"

#include <QJsonArray>
#include <QJsonObject>
#include <ostream>

#include "Protocol.h"
#include "ProtocolOpen.h"
#include "accounts/AccountRegistry.h"
#include "accounts/AccountSet.h"
#include "api/ServerApi.h"
#include "jetsql/Translator.h"

namespace server {

namespace {
// Formats one result value for a tab-separated line. Null and undefined print empty and booleans
// print as True or False. Tabs and line breaks in text become spaces, so a value never splits a
// row or a column.
std::string cell(const QJsonValue& v) {
    if (v.isNull() || v.isUndefined()) return "";
    if (v.isBool()) return v.toBool() ? "True" : "False";
    if (v.isDouble()) {
        const double d = v.toDouble();
        // Whole numbers within ±1e15 print without a fraction, e.g. 3.0 gives "3". Other numbers
        // use 15 significant digits, so 2.5 gives "2.5" and 1e20 gives "1e+20".
        if (d == double(qint64(d)) && d < 1e15 && d > -1e15) return std::to_string(qint64(d));
        return QString::number(d, 'g', 15).toStdString();
    }
    std::string s = v.toString().toStdString();
    for (char& c : s)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return s;
}
}  // namespace

int runSqlCommand(ServerApi& api, const std::string& account, const std::string& statement, std::ostream& out,
                  std::ostream& err) {
    // The tool runs on the server machine with the data root at hand: it needs no sign-in.
    const Caller session{"command-line", {}, true};
    try {
        const QJsonObject connect =
            api.call("/v1/method", session,
                     QJsonObject{{QStringLiteral("name"), QStringLiteral("ConnectAct")},
                                 {QStringLiteral("args"),
                                  QJsonArray{QString(), QString::fromStdString(account), QString(), QString()}}});
        // A true result is taken as the failure to connect. The account is passed as the second of
        // the four arguments.
        if (connect.value(QStringLiteral("result")).toBool()) {
            err << "shopdesk-server: unknown account set or its database cannot be opened: " << account << "\n";
            return 1;
        }
        auto set = api.registry().open(account);
        // Translation here only decides which route to use, so a syntax error is reported before
        // any rows are asked for.
        jetsql::StatementKind kind;
        try {
            kind = set->translator().translate(statement)->kind;
        } catch (const jetsql::TranslateError& e) {
            err << "shopdesk-server: SQL syntax error: " << e.what() << "\n";
            return 1;
        }
        const QJsonObject body{{QStringLiteral("provider"), QStringLiteral("pTmp")},
                               {QStringLiteral("sql"), QString::fromStdString(statement)}};
        if (kind == jetsql::StatementKind::Select) {
            const shopdesk::protocol::OpenRequest open{QStringLiteral("pTmp"), QString::fromStdString(statement), 0};
            const auto r = shopdesk::protocol::OpenAnswer::fromJson(
                api.call(shopdesk::protocol::route::Open, session, open.toJson()));
            for (int i = 0; i < r.fields.size(); ++i) out << (i ? "\t" : "") << r.fields.at(i).name.toStdString();
            out << "\n";
            for (const auto& row : r.rows) {
                const QJsonArray cells = row.toArray();
                for (int i = 0; i < cells.size(); ++i) out << (i ? "\t" : "") << cell(cells.at(i));
                out << "\n";
            }
        } else {
            // Statements other than selects print only the rowsAffected count from the answer.
            const QJsonObject r = api.call("/v1/execute", session, body);
            out << r.value(QStringLiteral("rowsAffected")).toInt() << "\n";
        }
        // Disconnect is sent only on success; an exception jumps past it to the outer handler.
        api.call("/v1/disconnect", session, QJsonObject());
        return 0;
    } catch (const std::exception& e) {
        err << "shopdesk-server: " << e.what() << "\n";
        return 1;
    }
}

int runTranslateCommand(AccountRegistry& registry, const std::string& statement, std::ostream& out, std::ostream& err) {
    try {
        // The template has the tables of every account set.
        AccountSet tpl("template", registry.templatePath());
        out << tpl.translator().translate(statement)->sql << "\n";
        return 0;
    } catch (const jetsql::TranslateError& e) {
        err << "shopdesk-server: SQL syntax error: " << e.what() << "\n";
        return 1;
    } catch (const std::exception& e) {
        err << "shopdesk-server: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace server
