// Error records and the listener interface through which parsers and converters report problems.
//
// A report carries a level, handed to the listener unchanged as the record's severity:
//   V_PARSE_LEVEL_ERROR (2)    an error: a transfer context that receives it fails its transfer;
//   V_PARSE_LEVEL_WARNING (10) a warning: the listener adds a line of text and nothing more.
// Other levels are passed on the same way and count as warnings for every listener of the module.
#pragma once

#include "kovo0/bufferstring.h"
#include "kovo0/kovo0_base.h"
#include "kovo0/utlstring.h"

constexpr int V_PARSE_LEVEL_ERROR = 2;
constexpr int V_PARSE_LEVEL_WARNING = 10;

// An object a reporter may attach to a record; the record releases it when it dies.
class IOV3ErrorInfoExtra
{
public:
	virtual void Release() = 0;

protected:
	~IOV3ErrorInfoExtra() = default;
};

// One error. Fields in this order.
struct OV3ErrorInfo_t
{
	CBufferString m_Message;
	int32_t m_nSeverity = V_PARSE_LEVEL_ERROR;
	CUtlString m_SourceFile; // empty when the error names no file
	int32_t m_nLine = 0;
	int32_t m_nColumn = 0; // 0: none
	IOV3ErrorInfoExtra *m_pExtra = nullptr; // owned

	OV3ErrorInfo_t() = default;
	OV3ErrorInfo_t( const OV3ErrorInfo_t & ) = delete;
	OV3ErrorInfo_t &operator=( const OV3ErrorInfo_t & ) = delete;
	~OV3ErrorInfo_t()
	{
		if ( m_pExtra )
			m_pExtra->Release();
	}
};

// The receiver of error records. The virtual slots, in this order, are contract (the transfer contexts implement
// them and have no virtual destructor):
//   0 OnError, 1 FormatErrorLocation, 2 GetSourceName, 3 AppendMemberPath, 4 GetListenerMask, 5 IgnoreNotification.
class KOVO0_API IErrorListener
{
public:
	// Takes one record (valid during the call only).
	virtual void OnError( const OV3ErrorInfo_t &info ) = 0;

	// Appends the location prefix of a record to text and returns whether it wrote one:
	//   file: the record's source file, else GetSourceName( info );
	//   with a file: the file, then "(line)" when only the line is set or "(line,column)" when the column is set,
	//     then "|" and the member path (AppendMemberPath), the "|" only when a path was appended;
	//   without a file: the member path alone (a prefix only if a path was appended);
	//   after a prefix, the separator (when not null).
	virtual bool FormatErrorLocation( const OV3ErrorInfo_t &info, CBufferString &text, const char *pSeparator );
	// The name of the source being read, used when a record names no file. Default: the empty text.
	virtual const char *GetSourceName( const OV3ErrorInfo_t &info );
	// Appends the path of the member being read; returns whether anything was appended. Default: nothing, false.
	virtual bool AppendMemberPath( CBufferString &text );
	// Bit n set: records of severity n (0 to 31) are wanted. Records of other severities always are.
	// Default: 0xFFFFFFFF.
	virtual uint32_t GetListenerMask();
	// Told about a record that the mask filtered out, instead of OnError. Default: nothing.
	virtual void IgnoreNotification( const OV3ErrorInfo_t &info );

protected:
	~IErrorListener() = default;
};

// Reports a printf-formatted message at nLevel: a record {message, severity nLevel, no file, line 0, column 0}
// goes to pListener (OnError, or IgnoreNotification when its mask does not want that severity). Without a listener
// the message is printed through Warning, with a line break added when it has none.
KOVO0_API void V_StringParseError( int nLevel, IErrorListener *pListener, const char *pFormat, ... ) KOVO0_PRINTF_FORMAT( 3, 4 );
