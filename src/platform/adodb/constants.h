#pragma once
// The ADO constants the program passes and reads, with their original values.

namespace adodb {

// Cursor types.
inline constexpr long adOpenUnspecified = -1;
inline constexpr long adOpenForwardOnly = 0;
inline constexpr long adOpenKeyset = 1;
inline constexpr long adOpenDynamic = 2;
inline constexpr long adOpenStatic = 3;

// Lock types.
inline constexpr long adLockUnspecified = -1;
inline constexpr long adLockReadOnly = 1;
inline constexpr long adLockPessimistic = 2;
inline constexpr long adLockOptimistic = 3;
inline constexpr long adLockBatchOptimistic = 4;

// Cursor locations.
inline constexpr long adUseServer = 2;
inline constexpr long adUseClient = 3;

// Object states.
inline constexpr long adStateClosed = 0;
inline constexpr long adStateOpen = 1;

// Command types passed as options.
inline constexpr long adOptionUnspecified = -1;
inline constexpr long adCmdText = 1;
inline constexpr long adCmdTable = 2;
inline constexpr long adCmdStoredProc = 4;
inline constexpr long adCmdUnknown = 8;
inline constexpr long adCmdTableDirect = 512;

// Isolation levels.
inline constexpr long adXactReadUncommitted = 256;
inline constexpr long adXactReadCommitted = 4096;
inline constexpr long adXactRepeatableRead = 65536;
inline constexpr long adXactSerializable = 1048576;

// Seconds a statement of the embedded engine waits for another program's
// lock by default: a short wait, then the lock message.
inline constexpr long kLockTimeoutDefault = 5;

// Schema kinds of Connection::OpenSchema.
inline constexpr long adSchemaColumns = 4;
inline constexpr long adSchemaTables = 20;

// Field type codes.
inline constexpr int adEmpty = 0;
inline constexpr int adSmallInt = 2;
inline constexpr int adInteger = 3;
inline constexpr int adSingle = 4;
inline constexpr int adDouble = 5;
inline constexpr int adCurrency = 6;
inline constexpr int adDate = 7;
inline constexpr int adBoolean = 11;
inline constexpr int adDecimal = 14;
inline constexpr int adUnsignedTinyInt = 17;
inline constexpr int adBigInt = 20;
inline constexpr int adGUID = 72;
inline constexpr int adBinary = 128;
inline constexpr int adChar = 129;
inline constexpr int adWChar = 130;
inline constexpr int adNumeric = 131;
inline constexpr int adDBDate = 133;
inline constexpr int adDBTime = 134;
inline constexpr int adDBTimeStamp = 135;
inline constexpr int adVarChar = 200;
inline constexpr int adLongVarChar = 201;
inline constexpr int adVarWChar = 202;
inline constexpr int adLongVarWChar = 203;

// Raised when a read-only recordset is asked to change a row.
inline constexpr long kNotUpdatable = 3251;
// Raised for an empty statement.
inline constexpr long kNoCommandText = -2147217908;
// Raised when the row to change or delete is no longer in the table.
inline constexpr long kRowNotFound = -2147217864;

// Edit modes of a recordset.
inline constexpr long adEditNone = 0;
inline constexpr long adEditInProgress = 1;
inline constexpr long adEditAdd = 2;

}  // namespace adodb
