/* Unlzx.wcx: reads Amiga LZX archives through the WCX packer plug-in entry points.
 *
 * The library is a shared object named "Unlzx.wcx" with C linkage and the native calling
 * convention. It lists an archive (OpenArchive, then the entry nodes reachable from the
 * handle, or ReadHeader one entry at a time) and extracts or tests entries (ProcessFile).
 * It never writes an archive.
 *
 * Texts are UTF-8. Amiga names and comments are Latin-1 in the archive and are converted.
 * A handle is used by one thread at a time; different handles are independent. */
#ifndef VELMOR_UNLZX_API_H
#define VELMOR_UNLZX_API_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Result codes of the WCX interface (same values as every WCX host uses) ---- */
#ifndef E_SUCCESS
#define E_SUCCESS 0          /* done */
#endif
#ifndef E_END_ARCHIVE
#define E_END_ARCHIVE 10     /* ReadHeader: no more entries */
#endif
#ifndef E_NO_MEMORY
#define E_NO_MEMORY 11
#endif
#ifndef E_BAD_DATA
#define E_BAD_DATA 12        /* an entry's data is damaged (CRC, size or decoding) */
#endif
#ifndef E_BAD_ARCHIVE
#define E_BAD_ARCHIVE 13     /* the archive's structure is damaged or truncated */
#endif
#ifndef E_UNKNOWN_FORMAT
#define E_UNKNOWN_FORMAT 14  /* not an LZX archive, or an unknown packing mode */
#endif
#ifndef E_EOPEN
#define E_EOPEN 15           /* the archive cannot be opened */
#endif
#ifndef E_ECREATE
#define E_ECREATE 16         /* the output cannot be created (or its path is refused) */
#endif
#ifndef E_ECLOSE
#define E_ECLOSE 17
#endif
#ifndef E_EREAD
#define E_EREAD 18           /* reading the archive failed */
#endif
#ifndef E_EWRITE
#define E_EWRITE 19          /* writing the output failed */
#endif
#ifndef E_SMALL_BUF
#define E_SMALL_BUF 20
#endif
#ifndef E_EABORTED
#define E_EABORTED 21        /* the process-data callback asked to stop */
#endif
#ifndef E_NO_FILES
#define E_NO_FILES 22
#endif
#ifndef E_TOO_MANY_FILES
#define E_TOO_MANY_FILES 23  /* more entries than the plug-in lists */
#endif
#ifndef E_NOT_SUPPORTED
#define E_NOT_SUPPORTED 24   /* ProcessFile called without a current entry, or an unknown operation */
#endif

/* OpenArchive modes and ProcessFile operations. */
#ifndef PK_OM_LIST
#define PK_OM_LIST 0
#endif
#ifndef PK_OM_EXTRACT
#define PK_OM_EXTRACT 1
#endif
#ifndef PK_SKIP
#define PK_SKIP 0
#endif
#ifndef PK_TEST
#define PK_TEST 1
#endif
#ifndef PK_EXTRACT
#define PK_EXTRACT 2
#endif

/* GetPackerCaps bit: the format holds several files. */
#ifndef PK_CAPS_MULTIPLE
#define PK_CAPS_MULTIPLE 4
#endif

/* Windows file attributes as the plug-in reports them (FileAttr, LzxEntryNode.Attributes). */
#define UNLZX_ATTR_READONLY 0x01u
#define UNLZX_ATTR_HIDDEN 0x02u
#define UNLZX_ATTR_DIRECTORY 0x10u
#define UNLZX_ATTR_ARCHIVE 0x20u

/* Process-data callback: Size is the number of bytes written or tested since the last call;
 * FileName is the entry's name. Answer 0 to stop the running ProcessFile (E_EABORTED). */
typedef int (*tProcessDataProc)(char* FileName, int Size);
/* Volume callback. LZX has no volumes: it is kept but never called. */
typedef int (*tChangeVolProc)(char* ArcName, int Mode);

/* OpenArchive's record. In: ArcName (path of the archive), OpenMode (PK_OM_LIST or
 * PK_OM_EXTRACT: both allow listing, testing and extracting), CmtBuf/CmtBufSize (optional
 * buffer for the archive comment). Out: OpenResult (an E_ code when OpenArchive fails),
 * CmtSize 0 and CmtState 0 (an LZX archive has no archive comment). */
typedef struct tOpenArchiveData {
  char* ArcName;
  int OpenMode;
  int OpenResult;
  char* CmtBuf;
  int CmtBufSize;
  int CmtSize;
  int CmtState;
} tOpenArchiveData;

/* ReadHeader's record, natural C layout (584 bytes on x86-64).
 *   ArcName   the archive path as given to OpenArchive (cut at 259 bytes)
 *   FileName  the entry path, "/"-separated, no trailing "/" for folders (cut at 259 bytes
 *             on a character boundary; LzxEntryNode.FullPath always holds the whole path)
 *   Flags     0 (LZX has no encryption)
 *   PackSize  the entry's packed size as the archive states it (see LzxEntryNode)
 *   UnpSize   uncompressed size
 *   HostOS    the LZX machine type (0 MS-DOS, 1 Windows, 2 OS/2, 10 Amiga, 20 Unix)
 *   FileCRC   CRC-32 of the uncompressed data
 *   FileTime  Unix time (seconds since 1970-01-01 00:00 UTC) of the entry's date read as
 *             LOCAL time of this machine (mktime); 0 when the archive holds no valid date
 *   UnpVer    the LZX version needed to extract (10 = 1.0)
 *   Method    the packing mode: 0 stored, 2 LZX compressed
 *   FileAttr  Windows attributes (UNLZX_ATTR_*), see LzxEntryNode.Attributes
 *   CmtBuf    optional buffer for the entry comment (CmtBuf and CmtBufSize are kept); it
 *             receives the comment, zero-terminated; CmtSize the comment's whole length
 *             without the terminator; CmtState 0, or E_SMALL_BUF when the comment was cut. */
typedef struct tHeaderData {
  char ArcName[260];
  char FileName[260];
  int Flags;
  int PackSize;
  int UnpSize;
  int HostOS;
  int FileCRC;
  int FileTime;
  int UnpVer;
  int Method;
  int FileAttr;
  char* CmtBuf;
  int CmtBufSize;
  int CmtSize;
  int CmtState;
} tHeaderData;

/* PackSetDefaultParams' record. The plug-in has no settings and keeps nothing from it. */
typedef struct PackDefaultParamStruct {
  int size;
  uint32_t PluginInterfaceVersionLow;
  uint32_t PluginInterfaceVersionHi;
  char DefaultIniName[260];
} PackDefaultParamStruct;

/* ---- The entry list reachable from an open handle ----
 * OpenArchive answers a pointer to an LzxArchiveHandle; FirstEntry starts a singly linked
 * list of LzxEntryNode, one per archive entry in archive order, ending with a NULL Next.
 * Everything belongs to the plug-in and stays valid until CloseArchive. Fields are in the
 * order the adapter reads them, with native pointer width and natural alignment; the
 * offsets in the comments are those of x86-64 (LP64). The plug-in never emits the
 * "*START*" marker node. */
typedef struct LzxEntryNode {
  struct LzxEntryNode* Next;  /*   0: the next entry; NULL after the last */
  /*   8: the entry path, UTF-8, "/"-separated, zero-terminated. Folders are listed without a
   * trailing "/" (their Attributes carry UNLZX_ATTR_DIRECTORY). A path longer than 255 bytes
   * in UTF-8 is cut on a character boundary here; FullPath holds it whole. */
  char Path[256];
  const char* Comment;   /* 264: the entry comment, UTF-8, zero-terminated; "" when none */
  /* 272: the packed size as the archive states it. LZX packs runs of files into merged
   * groups sharing one compressed stream; every member but the last states 0 and the last
   * states the whole group's packed size. The plug-in reports these values unchanged, so
   * the sizes add up to the archive's data and no per-file share is invented. */
  uint32_t PackedSize;
  uint32_t UnpackedSize; /* 276 */
  /* 280..286: the entry's date and time as the Amiga recorded them: its wall clock, with no
   * time zone (treat it as local time, as is usual for zone-less archive dates). Year is
   * the full year (1978..2033, see below), Month 1..12, Day 1..31, Hour 0..23, Minute and
   * Second 0..59. All seven are 0 when the archive holds no valid date.
   * The archive stores the year in 6 bits, counted differently by LZX builds: values 8..29
   * are 1978..1999, 58..63 are 2000..2005 (original LZX and the Titov patch), 30..57 are
   * 2006..2033 (Titov patch), 0..7 are 2006..2013 (original LZX, whose count wrapped).
   * The last range could also be 2034..2041 from the Titov patch; a date in the future is
   * less likely, so the earlier reading is taken. */
  uint16_t Year;
  uint8_t Month;
  uint8_t Day;
  uint8_t Hour;
  uint8_t Minute;
  uint8_t Second;
  /* 287: Windows attributes mapped from the Amiga protection bits:
   *   UNLZX_ATTR_DIRECTORY  the stored name ends in "/"
   *   UNLZX_ATTR_READONLY   the Amiga "w" (write) bit is clear
   *   UNLZX_ATTR_HIDDEN     the Amiga "h" (hidden) bit is set
   *   UNLZX_ATTR_ARCHIVE    files only: the Amiga "a" (archived) bit is clear, i.e. the file
   *                         changed since its last backup, which is what Windows' bit means
   * r, e, d, s and p have no Windows counterpart; AmigaProtection keeps all eight. */
  uint8_t Attributes;
  /* ---- beyond what the adapter reads ---- */
  uint8_t AmigaProtection; /* 288: raw bits, set = allowed: 0x01 r, 0x02 w, 0x04 d, 0x08 e,
                              0x10 a, 0x20 h, 0x40 s, 0x80 p */
  uint8_t PackMode;        /* 289: 0 stored, 2 LZX compressed; other values are unknown */
  uint8_t Machine;         /* 290: the LZX machine type, as HostOS above */
  uint8_t Merged;          /* 291: 1 when the entry belongs to a merged group */
  uint32_t Crc;            /* 292: CRC-32 of the uncompressed data */
  const char* FullPath;    /* 296: the whole entry path, UTF-8, as Path but never cut */
} LzxEntryNode;

typedef struct LzxArchiveHandle {
  char ArchiveName[260];    /*   0: the archive path given to OpenArchive (cut at 259 bytes) */
  LzxEntryNode* FirstEntry; /* 264: the first entry; NULL for an archive without entries */
  void* Owner;              /* 272: the plug-in's own state; not to be touched */
} LzxArchiveHandle;

/* ---- Entry points ---- */

/* Opens and lists the archive named by ArchiveData->ArcName. Every header is read and its
 * checksum verified before this returns, so the entry list is complete. Answers the handle,
 * or NULL with ArchiveData->OpenResult set: E_EOPEN (cannot open), E_UNKNOWN_FORMAT (no LZX
 * signature), E_BAD_ARCHIVE (damaged or truncated: a header checksum fails, a header or
 * data area runs past the end of the file, or the file ends before a merged group's data), E_TOO_MANY_FILES (over 262,144 entries),
 * E_EREAD, E_NO_MEMORY. The handle stays valid until CloseArchive. */
void* OpenArchive(tOpenArchiveData* ArchiveData);

/* Fills HeaderData for the next entry (archive order) and makes it the current entry.
 * Answers 0, or E_END_ARCHIVE after the last entry, E_BAD_ARCHIVE for an invalid handle. */
int ReadHeader(void* hArcData, tHeaderData* HeaderData);

/* Handles the current entry (the one ReadHeader returned last), then clears it.
 *   PK_SKIP     nothing is read.
 *   PK_TEST     the data is decoded and its size and CRC-32 checked; nothing is written.
 *   PK_EXTRACT  the data is decoded and written; the output is written under a temporary name
 *               in the target folder and renamed to the target only when the size and CRC
 *               match, so a failed entry leaves no file. Missing parent folders are created.
 *               A folder entry creates the folder. The target is:
 *                 DestPath NULL, DestName set: DestName as given (the caller's full path);
 *                 DestPath set, DestName NULL: DestPath joined with the entry's archive path;
 *                 DestPath set, DestName set: DestPath joined with DestName.
 *               A joined path must stay inside DestPath: absolute paths, "..", control
 *               characters and folders on the way that are symbolic links are refused with
 *               E_ECREATE. An existing target file is replaced.
 * Members of a merged group are decoded in order; extracting one member after skipping
 * earlier ones decodes (and discards) the earlier data. Answers 0 or E_BAD_DATA (CRC or size
 * mismatch, damaged data), E_UNKNOWN_FORMAT (unknown packing mode), E_ECREATE, E_EWRITE,
 * E_EREAD, E_EABORTED (the process-data callback answered 0), E_NOT_SUPPORTED (no current
 * entry, unknown operation), E_BAD_ARCHIVE (invalid handle). */
int ProcessFile(void* hArcData, int Operation, char* DestPath, char* DestName);

/* Releases the handle, its entry list and every open resource. Answers 0 (E_ECLOSE for a
 * NULL handle). */
int CloseArchive(void* hArcData);

/* Sets the callbacks of one open handle. A NULL handle or INVALID_HANDLE_VALUE ((void*)-1,
 * which some hosts use to mean "every handle") is accepted and ignored. */
void SetChangeVolProc(void* hArcData, tChangeVolProc pChangeVolProc);
void SetProcessDataProc(void* hArcData, tProcessDataProc pProcessDataProc);

/* Answers PK_CAPS_MULTIPLE: the plug-in reads archives that hold several files and writes
 * none. */
int GetPackerCaps(void);

/* Accepts the host's defaults; the plug-in has no settings. NULL is accepted. */
void PackSetDefaultParams(PackDefaultParamStruct* dps);

#ifdef __cplusplus
}
#endif

#endif /* VELMOR_UNLZX_API_H */
