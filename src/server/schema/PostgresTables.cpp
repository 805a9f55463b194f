// Tables and indexes of an account set as PostgreSQL statements.

#include "AccountSchema.h"
#include "PostgresSchema.h"
#include "TableDefs.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <stdexcept>

namespace schema {

namespace {

// Names are written folded to lower case and quoted, as the PostgreSQL
// emitter writes them.
std::string name(std::string_view n) {
    std::string out = "\"";
    for (char c : n) {
        if (c == '"') out += '"';
        out += char(std::tolower(static_cast<unsigned char>(c)));
    }
    return out + '"';
}

std::string columnDecl(const std::string& table, const detail::ColumnSpec& c) {
    const std::string& code = c.code;
    std::string decl;
    if (code == "D" || code == "DT")
        decl = "varchar";  // yyyy-mm-dd[ hh:mm:ss] as on SQLite
    else if (code == "I" || code == "L")
        decl = "bigint";
    else if (code == "S")
        decl = "smallint";
    else if (code == "F" || code == "C")
        decl = "double precision";  // as SQLite stores them
    else if (code == "M")
        decl = "public.citext";
    else if (code == "BLOB")
        decl = "bytea";
    else if (code == "B")
        return "smallint NOT NULL DEFAULT " + (c.dflt.empty() ? std::string("0") : c.dflt);
    else if (code[0] == 'T' || code[0] == 'W') {
        std::string digits = code.substr(1);
        if (digits.empty()) digits = "20";
        // The same refusal as on SQLite, by the same constraint name.
        decl = "public.citext CONSTRAINT \"" + table + "." + c.name + " is longer than " + digits +
               " characters\" CHECK (length(" + name(c.name) + ") <= " + digits + ")";
    } else {
        throw std::logic_error("bad column type " + code + " in " + table);
    }
    if (!c.dflt.empty()) decl += " DEFAULT " + c.dflt;
    return decl;
}

// The index over `columns` (comma-separated; a column may carry "COLLATE
// JET_ZH", the SQLite name of the sort order, which is the database's
// default collation here). Empty when `made` already holds the same index.
std::string indexSql(const std::string& table, const std::string& columns, bool unique, std::set<std::string>& made,
                     const char* where = nullptr) {
    std::string ixName = "ix_" + table, cols;
    std::size_t start = 0;
    while (start <= columns.size()) {
        const auto comma = columns.find(',', start);
        std::string col = columns.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        col = col.substr(0, col.find(' '));
        ixName += "_" + col;
        if (!cols.empty()) cols += ", ";
        cols += name(col);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (where) ixName += "_set";
    if (!made.insert(name(table) + (unique ? " unique " : " ") + cols + (where ? where : "")).second) return {};
    return std::string("CREATE ") + (unique ? "UNIQUE " : "") + "INDEX IF NOT EXISTS " + name(ixName) + " ON " +
           name(table) + " (" + cols + ")" + (where ? std::string(" WHERE ") + where : std::string());
}

// A Like with a fixed start is written lower(text) LIKE lower(pattern) by
// the translator (jetsql's PostgresEmitter); this index serves it, as the
// NOCASE index of the same column serves it on SQLite. Empty when the index
// is not over one text column or was made already.
std::string prefixIndexSql(const std::string& table, const std::vector<detail::ColumnSpec>& cols,
                           const std::string& columns, std::set<std::string>& made) {
    if (columns.find(',') != std::string::npos) return {};
    const std::string col = columns.substr(0, columns.find(' '));
    const auto column =
        std::find_if(cols.begin(), cols.end(), [&](const detail::ColumnSpec& c) { return name(c.name) == name(col); });
    if (column == cols.end() || !(column->code == "M" || column->code[0] == 'T' || column->code[0] == 'W')) return {};
    if (!made.insert(name(table) + " prefix " + name(col)).second) return {};
    return "CREATE INDEX IF NOT EXISTS " + name("ix_" + table + "_" + col + "_prefix") + " ON " + name(table) +
           " (lower(" + name(col) + "::text) text_pattern_ops)";
}

std::string quotedText(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') out += '\'';
        out += c;
    }
    return out + "'";
}

// A name as written (a constraint's name keeps its case).
std::string quotedName(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + '"';
}

}  // namespace

namespace {

// The statements that make table `t` with its automatic indexes.
void tableStatements(const detail::TableDef& t, std::set<std::string>& made, std::vector<std::string>& out) {
    using namespace detail;
    const auto cols = columnSpecs(t);
    std::string sql = "CREATE TABLE IF NOT EXISTS " + name(t.name) + " (";
    std::string yesNo;
    for (std::size_t i = 0; i < cols.size(); ++i) {
        if (i) sql += ", ";
        sql += name(cols[i].name) + " " + columnDecl(t.name, cols[i]);
        if (cols[i].code == "B")
            yesNo += "NEW." + name(cols[i].name) + " := coalesce(NEW." + name(cols[i].name) + ", " +
                     (cols[i].dflt.empty() ? std::string("0") : cols[i].dflt) + "); ";
    }
    out.push_back(sql + ")");
    if (!yesNo.empty()) {
        // A null written into a yes/no column becomes its default, as on SQLite.
        const std::string fn = name(std::string(t.name) + "_yes_no");
        out.push_back("CREATE OR REPLACE FUNCTION " + fn + "() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN " + yesNo +
                      "RETURN NEW; END $$");
        out.push_back("CREATE OR REPLACE TRIGGER " + fn + " BEFORE INSERT OR UPDATE ON " + name(t.name) +
                      " FOR EACH ROW EXECUTE FUNCTION " + fn + "()");
    }
    for (const IndexSpec& ix : automaticIndexes(t)) {
        if (auto sql = indexSql(t.name, ix.columns, ix.unique, made); !sql.empty()) out.push_back(std::move(sql));
        if (auto sql = prefixIndexSql(t.name, cols, ix.columns, made); !sql.empty()) out.push_back(std::move(sql));
    }
}

// The statements of the indexes beyond the automatic ones, of every table
// or (`only` set) of that table alone.
void indexStatements(std::set<std::string>& made, std::vector<std::string>& out, const char* only = nullptr) {
    using namespace detail;
    for (const IndexDef& ix : accountIndexes()) {
        if (only && name(ix.table) != name(only)) continue;
        if (auto sql = indexSql(ix.table, ix.columns, ix.unique, made, ix.where); !sql.empty())
            out.push_back(std::move(sql));
        const auto t = std::find_if(accountTables().begin(), accountTables().end(),
                                    [&](const TableDef& d) { return name(d.name) == name(ix.table); });
        if (t == accountTables().end()) continue;
        if (auto sql = prefixIndexSql(ix.table, columnSpecs(*t), ix.columns, made); !sql.empty())
            out.push_back(std::move(sql));
    }
}

}  // namespace

std::vector<std::string> postgresAccountTables() {
    using namespace detail;
    std::vector<std::string> out;
    std::set<std::string> made;
    for (const TableDef& t : accountTables()) tableStatements(t, made, out);
    indexStatements(made, out);
    // Contains-matches: the translator writes lower(text) LIKE lower('%x%'),
    // which a trigram index over the same expression serves (patterns of
    // three characters or more between the wildcards).
    for (const SearchDef& d : searchTables())
        for (const char* col : d.columns)
            out.push_back("CREATE INDEX IF NOT EXISTS " + name(std::string("ix_") + d.table + "_" + col + "_trgm") +
                          " ON " + name(d.table) + " USING gin (lower(" + name(col) + "::text) public.gin_trgm_ops)");
    return out;
}

namespace {

// The columns of kAddedColumns, each added where it is missing.
std::string addedColumns() {
    using namespace detail;
    std::string out;
    for (const AddedColumn& added : kAddedColumns)
        for (const TableDef& t : accountTables()) {
            if (std::string_view(t.name) != added.table) continue;
            for (const ColumnSpec& c : columnSpecs(t))
                if (c.name == added.column)
                    out += "; ALTER TABLE IF EXISTS " + name(t.name) + " ADD COLUMN IF NOT EXISTS " + name(c.name) +
                           " " + columnDecl(t.name, c);
        }
    return out;
}

// The tables of kAddedTables an older set lacks, each made with its indexes
// (looked up first: a current set takes no lock on them at open).
std::string addedTables() {
    using namespace detail;
    std::string out;
    for (const TableDef& t : accountTables()) {
        if (!isAddedTable(t.name) || std::string_view(t.name) == "Inv_ItemMonth") continue;  // ensureStockPeriods
        std::set<std::string> made;
        std::vector<std::string> statements;
        tableStatements(t, made, statements);
        indexStatements(made, statements, t.name);
        out += "; DO $added$ BEGIN IF to_regclass(" + quotedText(name(t.name)) + ") IS NULL THEN ";
        for (const std::string& sql : statements) out += "EXECUTE $sql$" + sql + "$sql$; ";
        out += "END IF; END $added$";
    }
    return out;
}

}  // namespace

std::string postgresMissingColumns() {
    using namespace detail;
    std::string tables;
    for (const TableDef& t : accountTables()) {
        if (!isBillHeader(columnSpecs(t))) continue;
        std::string lower = t.name;
        for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
        tables += std::string(tables.empty() ? "" : ", ") + "'" + lower + "'";
    }
    std::string column = kBillVersionColumn;
    for (char& c : column) c = char(std::tolower(static_cast<unsigned char>(c)));
    // A header's bill number grew a fifth digit: its length check is
    // replaced by the wider one (bill keys are bigint on this engine already).
    std::string widen;
    for (const TableDef& t : accountTables()) {
        const auto cols = columnSpecs(t);
        if (!isBillHeader(cols)) continue;
        for (const ColumnSpec& c : declaredColumns(t)) {
            const auto now =
                std::find_if(cols.begin(), cols.end(), [&](const ColumnSpec& n) { return n.name == c.name; });
            if (now == cols.end() || now->code == c.code || (c.code[0] != 'T' && c.code[0] != 'W')) continue;
            const std::string before =
                std::string(t.name) + "." + c.name + " is longer than " + c.code.substr(1) + " characters";
            const std::string after =
                std::string(t.name) + "." + c.name + " is longer than " + now->code.substr(1) + " characters";
            widen += "IF EXISTS (SELECT 1 FROM pg_constraint WHERE conrelid = to_regclass(" + quotedText(name(t.name)) +
                     ") AND conname = " + quotedText(before) + ") THEN ALTER TABLE " + name(t.name) +
                     " DROP CONSTRAINT " + quotedName(before) + ", ADD CONSTRAINT " + quotedName(after) +
                     " CHECK (length(" + name(c.name) + ") <= " + now->code.substr(1) + "); END IF; ";
        }
    }
    // Unique indexes an older set has plain or lacks: made where the rows
    // allow, else left as they are (tried again at the next opening).
    std::set<std::string> seen;
    for (const IndexDef& ix : accountIndexes()) {
        if (!ix.unique) continue;
        std::set<std::string> made;
        const std::string create = indexSql(ix.table, ix.columns, true, made, ix.where);
        const std::string ixName =
            create.substr(create.find("EXISTS ") + 7, create.find(" ON ") - create.find("EXISTS ") - 7);
        const std::string unquoted = ixName.substr(1, ixName.size() - 2);
        if (!seen.insert(unquoted).second) continue;
        widen +=
            "IF to_regclass(" + quotedText(name(ix.table)) +
            ") IS NOT NULL AND NOT EXISTS (SELECT 1 FROM pg_index i "
            "JOIN pg_class c ON c.oid = i.indexrelid WHERE c.relname = " +
            quotedText(unquoted) +
            " AND c.relnamespace = current_schema()::regnamespace AND i.indisunique) THEN BEGIN DROP INDEX IF EXISTS " +
            ixName + "; " + create + "; EXCEPTION WHEN unique_violation THEN NULL; END; END IF; ";
    }
    widen += std::string("IF to_regclass('kcpdzb') IS NOT NULL THEN ") + kStockKindMend + "; END IF; ";
    // Looked up first, so that a current set takes no table lock at open.
    return "DO $$ DECLARE t text; BEGIN FOREACH t IN ARRAY ARRAY[" + tables +
           "] LOOP IF to_regclass(quote_ident(t)) IS NOT NULL AND NOT EXISTS (SELECT 1 FROM "
           "information_schema.columns WHERE table_schema = current_schema() AND table_name = t AND column_name = '" +
           column + "') THEN EXECUTE format('ALTER TABLE %I ADD COLUMN IF NOT EXISTS " + name(column) +
           " bigint DEFAULT 0', t); END IF; END LOOP; " + widen + "END $$" + addedColumns() + addedTables();
}

std::vector<PostgresIndex> postgresPlainIndexes() {
    std::set<std::string> made;
    std::vector<std::string> statements;
    indexStatements(made, statements);
    std::vector<PostgresIndex> out;
    // "CREATE INDEX IF NOT EXISTS "ix_..." ON "table" (...)"
    const auto quoted = [](const std::string& sql, std::size_t from) {
        const std::size_t open = sql.find('"', from);
        return sql.substr(open + 1, sql.find('"', open + 1) - open - 1);
    };
    for (std::string& sql : statements) {
        if (sql.rfind("CREATE INDEX", 0) != 0) continue;  // unique ones: postgresMissingColumns
        out.push_back({quoted(sql, 0), quoted(sql, sql.find(" ON ")), std::move(sql)});
    }
    return out;
}

std::vector<std::string> postgresRegistryTables() {
    return {
        std::string("CREATE TABLE IF NOT EXISTS \"act_ujsys\" (\"companycode\" public.citext DEFAULT '") +
            kCompanyCode +
            "', \"accountno\" public.citext, \"accountname\" public.citext, \"companyname\" public.citext)",
        "CREATE UNIQUE INDEX IF NOT EXISTS \"ix_act_ujsys_accountno\" ON \"act_ujsys\" (\"accountno\")",
        // Names as written and declared types, for the schema cache (as a
        // work table the translator makes keeps them).
        "COMMENT ON TABLE \"act_ujsys\" IS 'Act_UJSys'",
        "COMMENT ON COLUMN \"act_ujsys\".\"companycode\" IS 'NVARCHAR(50) CompanyCode'",
        "COMMENT ON COLUMN \"act_ujsys\".\"accountno\" IS 'NVARCHAR(50) AccountNo'",
        "COMMENT ON COLUMN \"act_ujsys\".\"accountname\" IS 'NVARCHAR(50) AccountName'",
        "COMMENT ON COLUMN \"act_ujsys\".\"companyname\" IS 'NVARCHAR(50) CompanyName'",
    };
}

}  // namespace schema
