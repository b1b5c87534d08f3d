/* UNACEV2.so: the ACE archive decoder library.
 *
 * C entry points and records exchanged with the caller. The records keep the field order
 * of the UnAceV2 interface; integers are 32-bit ("ULONG", "BOOL") or 64-bit where the
 * field is a 64-bit size, pointers have the native width, and every record is laid out
 * with natural C alignment. All texts are zero-terminated in the system's ANSI code page
 * (UTF-8 on Linux).
 *
 * The library writes extracted files itself, below the destination folder it is given. */
#ifndef VELMOR_DECODERS_ACE_UNACEV2_API_H
#define VELMOR_DECODERS_ACE_UNACEV2_API_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define ACE_API __attribute__((visibility("default")))
#else
#define ACE_API
#endif

/* ---- results of the entry points ---------------------------------------------------- */
#define ACE_ERROR_NOERROR 0
#define ACE_ERROR_MEM 1
#define ACE_ERROR_FILES 2 /* no files specified / none matched */
#define ACE_ERROR_FOUND 3 /* archive not found */
#define ACE_ERROR_FULL 4
#define ACE_ERROR_OPEN 5
#define ACE_ERROR_READ 6
#define ACE_ERROR_WRITE 7
#define ACE_ERROR_CLINE 8
#define ACE_ERROR_CRC 9
#define ACE_ERROR_OTHER 10 /* damaged archive, unsupported data, unsafe name */
#define ACE_ERROR_EXISTS 11
#define ACE_ERROR_PARAM 128
#define ACE_ERROR_USER 255 /* a callback answered "cancel" */

/* ---- callback answers, operations, structure types ---------------------------------- */
#define ACE_CALLBACK_RETURN_OK 0 /* also "yes" */
#define ACE_CALLBACK_RETURN_NO 1
#define ACE_CALLBACK_RETURN_CANCEL 2

#define ACE_CALLBACK_OPERATION_LIST 0
#define ACE_CALLBACK_OPERATION_TEST 1
#define ACE_CALLBACK_OPERATION_ANALYZE 2
#define ACE_CALLBACK_OPERATION_EXTRACT 3

#define ACE_CALLBACK_TYPE_GLOBAL 0
#define ACE_CALLBACK_TYPE_ARCHIVE 1
#define ACE_CALLBACK_TYPE_ARCHIVEDFILE 2
#define ACE_CALLBACK_TYPE_REALFILE 3
#define ACE_CALLBACK_TYPE_PROGRESS 7
#define ACE_CALLBACK_TYPE_CRCCHECK 8

/* info codes */
#define ACE_CALLBACK_INFO_FILELISTCREATE 0x119
#define ACE_CALLBACK_INFO_FILELISTCREATEEND 0x11a
#define ACE_CALLBACK_INFO_FILELISTADD 0x140
/* error codes */
#define ACE_CALLBACK_ERROR_MEMORY 0x200
#define ACE_CALLBACK_ERROR_OPENARCHIVEREAD 0x226
#define ACE_CALLBACK_ERROR_READARCHIVE 0x228
#define ACE_CALLBACK_ERROR_ARCHIVEBROKEN 0x22c
#define ACE_CALLBACK_ERROR_NOFILES 0x22e
#define ACE_CALLBACK_ERROR_ISNOTANARCHIVE 0x22f
#define ACE_CALLBACK_ERROR_HIGHERVERSION 0x231
#define ACE_CALLBACK_ERROR_CREATIONNAMEINUSE 0x240
#define ACE_CALLBACK_ERROR_WRITE 0x244
#define ACE_CALLBACK_ERROR_DISKFULL 0x245 /* the disk (or quota) ran out of space for the file */
#define ACE_CALLBACK_ERROR_OPENWRITE 0x246
#define ACE_CALLBACK_ERROR_METHOD 0x24a
#define ACE_CALLBACK_ERROR_CREATION 0x24c
/* request codes */
#define ACE_CALLBACK_REQUEST_CHANGEVOLUME 0x321
#define ACE_CALLBACK_REQUEST_OVERWRITE 0x340
#define ACE_CALLBACK_REQUEST_PASSWORD 0x343
/* state codes */
#define ACE_CALLBACK_STATE_STARTARCHIVE 0x400
#define ACE_CALLBACK_STATE_STARTFILE 0x410
#define ACE_CALLBACK_STATE_ENDNOCRCCHECK 0x411
#define ACE_CALLBACK_STATE_PROGRESS 0x420
#define ACE_CALLBACK_STATE_ENDCRCCHECK 0x430

/* comment states */
#define ACE_COMMENT_OK 0
#define ACE_COMMENT_SMALLBUF 1
#define ACE_COMMENT_NONE 255

/* file flags reported in tACEFileDataStruc.Flags (as stored in the archive) */
#define ACE_FILEFLAG_FILECOMMENT 0x0002
#define ACE_FILEFLAG_SPLITBEFORE 0x1000
#define ACE_FILEFLAG_SPLITAFTER 0x2000
#define ACE_FILEFLAG_PASSWORD 0x4000
#define ACE_FILEFLAG_SOLID 0x8000

/* ---- records ----------------------------------------------------------------------- */
typedef struct sACECommentStruc {
  char* Buf;       /* where the library stores a comment, zero-terminated */
  int32_t BufSize; /* room at Buf in bytes, the terminating zero included */
  int32_t State;   /* ACE_COMMENT_* after the library wrote a comment */
} tACECommentStruc;

union sACEInfoCallbackProcStruc;
union sACEErrorCallbackProcStruc;
union sACERequestCallbackProcStruc;
union sACEStateCallbackProcStruc;

typedef int32_t (*tACEInfoCallbackProc)(union sACEInfoCallbackProcStruc* Info);
typedef int32_t (*tACEErrorCallbackProc)(union sACEErrorCallbackProcStruc* Error);
typedef int32_t (*tACERequestCallbackProc)(union sACERequestCallbackProcStruc* Request);
typedef int32_t (*tACEStateCallbackProc)(union sACEStateCallbackProcStruc* State);

typedef struct sACEGlobalDataStruc {
  void* Obj;                    /* the caller's; handed back through every callback */
  uint32_t MaxArchiveTestBytes; /* how far into a file the main header is searched */
  uint32_t MaxFileBufSize;      /* accepted, not needed */
  tACECommentStruc Comment;     /* receives the archive comment (and file comments) */
  char* DecryptPassword;        /* password used when a call names none; a request
                                   callback may set it */
  int32_t UseVBStructures;      /* must be 0 */
  char Reserved1[60];
  char* EncryptPassword; /* unused by a decoder */
  char* TempDir;         /* unused: files are written beside their targets */
  char* KeyPath;
  char* UserAV;
  char* IsGeneralKey;
  void* OwnerWindow;
  uint32_t CompressionLevel;
  char Reserved2[56];
  tACEInfoCallbackProc InfoCallbackProc;
  tACEErrorCallbackProc ErrorCallbackProc;
  tACERequestCallbackProc RequestCallbackProc;
  tACEStateCallbackProc StateCallbackProc;
  char Reserved3[64];
} tACEGlobalDataStruc;

typedef struct sACEInitDllStruc {
  tACEGlobalDataStruc GlobalData;
  char Reserved[64];
} tACEInitDllStruc;

typedef struct sACEArchiveDataStruc {
  char* ArchiveName; /* the volume being read */
  uint32_t VolumeNumber;
  uint32_t Flags; /* main header flags */
  uint32_t HostCreated;
  uint32_t TimeCreated; /* MS-DOS date and time */
  uint32_t VersionCreated;
  uint32_t VersionExtract;
  char* AV;
  char Reserved[64];
} tACEArchiveDataStruc;

typedef struct sACEFileDataStruc {
  char* SourceFileName;      /* path as stored ('\' separators), decoded to ANSI */
  char* DestinationFileName; /* path written, during extraction only */
  uint32_t Flags;            /* as stored; 0x4000 = encrypted */
  uint32_t CRC32;            /* as stored: the bitwise NOT of the standard CRC-32 */
  uint32_t Method;           /* 0 stored, 1 LZ77 (ACE 1.0), 2 blocked (ACE 2.0) */
  uint32_t Dictionary;       /* dictionary size = 2^Dictionary */
  uint64_t CompressedSize;   /* summed over all volumes of a split file */
  uint64_t Size;
  uint32_t Time;       /* MS-DOS date and time as stored */
  uint32_t Attributes; /* Windows attributes as stored; 0x10 = folder */
  char Reserved[64];
} tACEFileDataStruc;

typedef struct sACEProgressDataStruc {
  char* Addr;    /* the block of uncompressed data just produced */
  uint32_t Size; /* its size */
  uint64_t TotalProcessedSize;
  uint64_t TotalCompressedSize;
  uint64_t TotalSize;
  uint64_t FileProcessedSize;
  uint64_t FileCompressedSize;
  uint64_t FileSize;
} tACEProgressDataStruc;

typedef struct sACEFilesStruc {
  char* SourceDir;   /* unused by a decoder */
  char* FileList;    /* entry paths separated by CR (0x0D); empty or "*" = all; the
                        wildcards '*' and '?' work inside a name */
  char* ExcludeList; /* entry paths to leave out, same form */
  int32_t FullMatch;
  int32_t RecurseSubDirs;
  char Reserved[60];
} tACEFilesStruc;

typedef struct sACEReadArchiveDataStruc {
  tACEArchiveDataStruc* ArchiveData; /* set by ACEReadArchiveData; NULL if no archive */
  char Reserved[64];
} tACEReadArchiveDataStruc;

typedef struct sACEListStruc {
  tACEFilesStruc Files;
  char Reserved[64];
} tACEListStruc;

typedef struct sACETestStruc {
  tACEFilesStruc Files;
  char* DecryptPassword;
  char Reserved[64];
} tACETestStruc;

typedef struct sACEExtractStruc {
  tACEFilesStruc Files;
  char* DestinationDir;    /* folder the files are written below */
  int32_t ExcludePath;     /* non-zero: write every file straight into DestinationDir */
  char* DecryptPassword;   /* password for encrypted files; empty = ask */
  char Reserved[64];
} tACEExtractStruc;

/* ---- callback records --------------------------------------------------------------- */
typedef struct sACECallbackGlobalStruc {
  uint32_t StructureType;
  uint32_t Code;
  uint32_t Operation;
  tACEGlobalDataStruc* GlobalData;
} tACECallbackGlobalStruc;

typedef struct sACECallbackArchiveStruc {
  uint32_t StructureType;
  uint32_t Code;
  uint32_t Operation;
  tACEGlobalDataStruc* GlobalData;
  tACEArchiveDataStruc* ArchiveData;
} tACECallbackArchiveStruc;

typedef struct sACECallbackArchivedFileStruc {
  uint32_t StructureType;
  uint32_t Code;
  uint32_t Operation;
  tACEGlobalDataStruc* GlobalData;
  tACEArchiveDataStruc* ArchiveData;
  tACEFileDataStruc* FileData;
} tACECallbackArchivedFileStruc;

typedef struct sACECallbackRealFileStruc {
  uint32_t StructureType;
  uint32_t Code;
  uint32_t Operation;
  tACEGlobalDataStruc* GlobalData;
  tACEArchiveDataStruc* ArchiveData;
  char* FileName;
} tACECallbackRealFileStruc;

typedef struct sACECallbackProgressStruc {
  uint32_t StructureType;
  uint32_t Code;
  uint32_t Operation;
  tACEGlobalDataStruc* GlobalData;
  tACEArchiveDataStruc* ArchiveData;
  tACEFileDataStruc* FileData;
  tACEProgressDataStruc* ProgressData;
} tACECallbackProgressStruc;

typedef struct sACECallbackCRCCheckStruc {
  uint32_t StructureType;
  uint32_t Code;
  uint32_t Operation;
  tACEGlobalDataStruc* GlobalData;
  tACEArchiveDataStruc* ArchiveData;
  tACEFileDataStruc* FileData;
  int32_t CRCOk;
} tACECallbackCRCCheckStruc;

typedef union sACEInfoCallbackProcStruc {
  uint32_t StructureType;
  tACECallbackGlobalStruc Global;
  tACECallbackArchiveStruc Archive;
  tACECallbackRealFileStruc RealFile;
} tACEInfoCallbackProcStruc;

typedef union sACEErrorCallbackProcStruc {
  uint32_t StructureType;
  tACECallbackGlobalStruc Global;
  tACECallbackArchiveStruc Archive;
  tACECallbackArchivedFileStruc ArchivedFile;
} tACEErrorCallbackProcStruc;

typedef union sACERequestCallbackProcStruc {
  uint32_t StructureType;
  tACECallbackGlobalStruc Global;
  tACECallbackArchiveStruc Archive;
  tACECallbackArchivedFileStruc ArchivedFile;
} tACERequestCallbackProcStruc;

typedef union sACEStateCallbackProcStruc {
  uint32_t StructureType;
  tACECallbackArchiveStruc Archive;
  tACECallbackArchivedFileStruc ArchivedFile;
  tACECallbackProgressStruc Progress;
  tACECallbackCRCCheckStruc CRCCheck;
} tACEStateCallbackProcStruc;

/* ---- entry points ------------------------------------------------------------------- */

/* Remembers DllData (not a copy: the caller keeps it alive and may change it, e.g. the
 * DecryptPassword from a request callback). Every later call uses the block given last
 * and hands it to the callbacks as GlobalData. Always answers 0. */
ACE_API int32_t ACEInitDll(tACEInitDllStruc* DllData);

/* Checks whether ArchiveName is an ACE archive. On success sets ArchiveData->ArchiveData
 * to a record describing it (valid until the next call on this thread), stores the
 * archive comment in GlobalData.Comment and answers 0; otherwise sets it to NULL and
 * answers an ACE_ERROR_* code. No callbacks. */
ACE_API int32_t ACEReadArchiveData(const char* ArchiveName, tACEReadArchiveDataStruc* ArchiveData);

/* Walks the archive (following its volumes .c00, .c01, ... after a CHANGEVOLUME request)
 * and calls the state callback with ACE_CALLBACK_STATE_STARTFILE, operation LIST, once
 * for every file and folder, a file split over volumes once. During that call
 * GlobalData.Comment holds the entry's comment; afterwards the archive comment.
 * Damage is reported through the error callback and a non-zero answer, after the
 * entries found before it. 0 = success. */
ACE_API int32_t ACEList(const char* ArchiveName, tACEListStruc* List);

/* Decodes the chosen files without writing them and checks their CRCs (state callback
 * ACE_CALLBACK_STATE_ENDCRCCHECK). Passwords as for ACEExtract. 0 = all fine. */
ACE_API int32_t ACETest(const char* ArchiveName, tACETestStruc* Test);

/* Writes the chosen entries below Extract->DestinationDir. Every stored path is checked:
 * absolute paths, ".." and links on the way are refused (error callback, nothing
 * written). A file is written under a temporary name in its folder and renamed over the
 * target only when complete with a matching CRC; an existing target is replaced only
 * after the request callback answers OVERWRITE with 0. Encrypted files use the given
 * password; when it is empty or yields a CRC error, the request callback is asked
 * (PASSWORD) and GlobalData.DecryptPassword is tried. 0 = every chosen entry written. */
ACE_API int32_t ACEExtract(const char* ArchiveName, tACEExtractStruc* Extract);

#ifdef __cplusplus
}
#endif

#endif
