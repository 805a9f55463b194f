#pragma once
// The client-server protocol as code: call paths, headers, body keys, value
// formats and the machine-readable error codes. Both sides use these names;
// docs/protocol.md describes what each call does.

#include <QLatin1StringView>
#include <QString>

namespace shopdesk::protocol {

// Call paths (every call is a POST).
namespace route {
inline constexpr char Ping[] = "/v1/ping";
inline constexpr char Disconnect[] = "/v1/disconnect";
inline constexpr char Cancel[] = "/v1/cancel";
inline constexpr char Method[] = "/v1/method";
inline constexpr char Open[] = "/v1/open";
inline constexpr char Fetch[] = "/v1/fetch";
inline constexpr char CloseCursor[] = "/v1/closeCursor";
inline constexpr char Execute[] = "/v1/execute";
inline constexpr char Apply[] = "/v1/apply";
inline constexpr char Batch[] = "/v1/batch";
inline constexpr char BillNo[] = "/v1/billNo";
inline constexpr char NextId[] = "/v1/nextId";
inline constexpr char LoginUsers[] = "/v1/loginUsers";
inline constexpr char SignIn[] = "/v1/signIn";
inline constexpr char SignOut[] = "/v1/signOut";
inline constexpr char ChangePassword[] = "/v1/changePassword";
inline constexpr char AccountCreate[] = "/v1/accounts/create";
inline constexpr char AccountDelete[] = "/v1/accounts/delete";
inline constexpr char AccountBackup[] = "/v1/accounts/backup";
inline constexpr char AccountRestore[] = "/v1/accounts/restore";
inline constexpr char GroupRights[] = "/v1/groupRights";
inline constexpr char AuditLevels[] = "/v1/auditLevels";
inline constexpr char DeleteLog[] = "/v1/deleteLog";
inline constexpr char SetPassword[] = "/v1/setPassword";
}  // namespace route

// Request headers.
namespace header {
inline constexpr char Session[] = "X-Session";  // per-connection state (cursors, filters)
inline constexpr char Token[] = "X-Token";      // the sign-in token
inline constexpr char Call[] = "X-Call";        // the connection's call number (1, 2 ...), for /v1/cancel
}  // namespace header

// Server methods called through route::Method.
namespace method {
inline constexpr QLatin1StringView ConnectAct{"ConnectAct"};
inline constexpr QLatin1StringView GetServerDate{"GetServerDate"};
inline constexpr QLatin1StringView GetServerDateTime{"GetServerDateTime"};
inline constexpr QLatin1StringView SetFilter{"SetFilter"};
}  // namespace method

// Keys of request and answer bodies.
namespace key {
inline constexpr QLatin1StringView Error{"error"};
inline constexpr QLatin1StringView Code{"code"};
inline constexpr QLatin1StringView Item{"item"};
inline constexpr QLatin1StringView Row{"row"};      // the failing row of a batch item with rows
inline constexpr QLatin1StringView Limit{"limit"};  // which limit cut an answer short or refused a call
inline constexpr QLatin1StringView Columns{"columns"};
inline constexpr QLatin1StringView Account{"account"};
inline constexpr QLatin1StringView AccountNo{"AccountNo"};
inline constexpr QLatin1StringView Provider{"provider"};
inline constexpr QLatin1StringView Sql{"sql"};
inline constexpr QLatin1StringView Table{"table"};
inline constexpr QLatin1StringView Packet{"packet"};
inline constexpr QLatin1StringView Cursor{"cursor"};
inline constexpr QLatin1StringView Count{"count"};
inline constexpr QLatin1StringView Fields{"fields"};
inline constexpr QLatin1StringView Type{"type"};
inline constexpr QLatin1StringView Size{"size"};
inline constexpr QLatin1StringView Column{"column"};
inline constexpr QLatin1StringView Rows{"rows"};
inline constexpr QLatin1StringView Eof{"eof"};
inline constexpr QLatin1StringView RowsAffected{"rowsAffected"};
inline constexpr QLatin1StringView Changes{"changes"};
inline constexpr QLatin1StringView Op{"op"};
inline constexpr QLatin1StringView Values{"values"};
inline constexpr QLatin1StringView Original{"original"};
inline constexpr QLatin1StringView MaxErrors{"maxErrors"};
inline constexpr QLatin1StringView ErrorCount{"errorCount"};
inline constexpr QLatin1StringView Errors{"errors"};
inline constexpr QLatin1StringView RolledBack{"rolledBack"};
inline constexpr QLatin1StringView Index{"index"};
inline constexpr QLatin1StringView Message{"message"};
inline constexpr QLatin1StringView Items{"items"};
inline constexpr QLatin1StringView Kind{"kind"};
inline constexpr QLatin1StringView ExpectRows{"expectRows"};
inline constexpr QLatin1StringView RequestId{"requestId"};  // a write's own id: a repeat gets the first answer
inline constexpr QLatin1StringView Results{"results"};
inline constexpr QLatin1StringView Name{"name"};
inline constexpr QLatin1StringView Args{"args"};
inline constexpr QLatin1StringView Result{"result"};
inline constexpr QLatin1StringView Key{"key"};
inline constexpr QLatin1StringView Seq{"seq"};
inline constexpr QLatin1StringView Id{"id"};        // nextId: the ID a new row takes
inline constexpr QLatin1StringView Above{"above"};  // nextId: the drawn IDs lie above this number
inline constexpr QLatin1StringView Created{"created"};
inline constexpr QLatin1StringView Written{"written"};
inline constexpr QLatin1StringView User{"user"};
inline constexpr QLatin1StringView Users{"users"};
inline constexpr QLatin1StringView Password{"password"};
inline constexpr QLatin1StringView NewPassword{"newPassword"};
inline constexpr QLatin1StringView Workstation{"workstation"};
inline constexpr QLatin1StringView ClientVersion{"clientVersion"};  // sign-in: the client program's version ("1.3")
inline constexpr QLatin1StringView Token{"token"};
inline constexpr QLatin1StringView SysPassword{"sysPassword"};
inline constexpr QLatin1StringView AccountName{"AccountName"};
inline constexpr QLatin1StringView Listed{"listed"};
inline constexpr QLatin1StringView Operation{"operation"};  // a batch's line in the operation log
inline constexpr QLatin1StringView MustChangePassword{
    "mustChangePassword"};  // sign-in: the password was set by someone else
}  // namespace key

// Values of key::Op in a change and of key::Kind in a batch item.
namespace op {
inline constexpr QLatin1StringView Insert{"insert"};
inline constexpr QLatin1StringView Update{"update"};
inline constexpr QLatin1StringView Delete{"delete"};
inline constexpr QLatin1StringView Apply{"apply"};
inline constexpr QLatin1StringView Execute{"execute"};
}  // namespace op

// The company code every row of the account list (Act_UJSys) carries.
inline constexpr char CompanyCode[] = "5d0c8b3e-7f41-4a2d-9e6b-13c7a2f0d845";

// Dates and times travel as text in these Qt formats.
inline constexpr QLatin1StringView DateFormat{"yyyy-MM-dd"};
inline constexpr QLatin1StringView DateTimeFormat{"yyyy-MM-dd HH:mm:ss"};

// Why a call or one change of a change log was refused. An answer that fails
// carries {"error": message, "code": name}; a refused change in an apply
// answer carries the same "code" beside its "message". Client code decides by
// the code, never by the message text.
enum class ErrorCode {
    None,             // no code given (an older server, or not an error)
    BadRequest,       // malformed request or unusable argument
    SqlError,         // the statement failed in the engine
    DuplicateKey,     // a unique key already holds this value ("columns" names them)
    RowChanged,       // the row was changed or deleted by another workstation
    Referenced,       // other rows still refer to this row
    ValueTooLong,     // a text longer than its column allows
    NotSignedIn,      // no valid sign-in token for this account set (HTTP 401)
    Forbidden,        // signed in, but the user lacks the right (HTTP 403)
    WrongUser,        // sign-in: unknown user code
    WrongPassword,    // sign-in or password change: the password does not match
    Throttled,        // sign-in: too many wrong passwords, wait and try again
    StructureChange,  // statements that change tables, indexes or views are refused
    NotFound,         // unknown call, account set, cursor or method
    TooLarge,         // a request beyond the server's limits ("limit" names which)
    Unavailable,      // the server is short of resources now; the same request may succeed later (HTTP 503)
    ServerFailure,    // the server failed (HTTP 5xx)
    Cancelled,        // client side only: the user cut the call short (ServerConnection::abort)
    InUse,    // the account set is in use (signed-in workstations, running work); nothing was deleted (HTTP 409)
    Audited,  // the audit levels cannot change while bills stand audited at or beyond the new number (HTTP 409)
    // sign-in: the client names no version or one older than the server signs in; the message says which to
    // install (HTTP 403)
    ClientTooOld,
};

// The wire name ("duplicate_key" ...); ErrorCode::None gives an empty text.
QLatin1StringView errorCodeName(ErrorCode code);
// Unknown or empty names give ErrorCode::None.
ErrorCode errorCodeFromName(QStringView name);
// The code an answer's HTTP status implies when the body names none.
ErrorCode errorCodeForStatus(int status);

}  // namespace shopdesk::protocol
