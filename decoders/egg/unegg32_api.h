#ifndef VELMOR_UNEGG32_API_H
#define VELMOR_UNEGG32_API_H
/*
 * UnEGG32.so: reads EGG and ALZ archives (listing and extraction).
 *
 * C linkage, the platform's default calling convention. Records use natural C alignment
 * with native pointer width. Texts crossing this interface are zero-terminated UTF-16
 * (char16_t). Every entry point answers one of the EGG_RESULT_* codes (1 = success) and
 * never lets an exception or a signal out for bad input.
 *
 * A handle is used by one thread at a time; separate handles are independent.
 * The event callback runs on the thread that called EGG_Extract or EGG_Test, inside that
 * call. While such a call runs, the callback must not open, close or destroy the same
 * handle (those calls answer EGG_RESULT_FAIL then).
 */
#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define EGG_API __attribute__((visibility("default")))
#else
#define EGG_API
#endif

/* Archive kinds reported by EGG_IsValidArchive. */
#define EGG_TYPE_INVALID 0
#define EGG_TYPE_ALZ 1
#define EGG_TYPE_EGG 2

/* Result codes: answers of the entry points and per-entry results (EGG_EVENT_ENTRY_FINISH). */
#define EGG_RESULT_FAIL 0            /* general failure, no archive open, bad argument */
#define EGG_RESULT_SUCCESS 1
#define EGG_RESULT_SKIP 2            /* the entry was skipped (no password given) */
#define EGG_RESULT_CANCEL 3          /* the callback cancelled the operation */
#define EGG_RESULT_IO 4              /* the archive or the output could not be read or written */
#define EGG_RESULT_TYPE_MISMATCH 5   /* not an EGG or ALZ archive */
#define EGG_RESULT_FILE 6            /* the entry's name or output path was refused as unsafe */
#define EGG_RESULT_FORMAT 7          /* damaged or truncated data, CRC mismatch */
#define EGG_RESULT_ALGORITHM 8       /* compression or encryption method not supported */
#define EGG_RESULT_WRONG_PASSWORD 9
#define EGG_RESULT_MEMORY_LIMIT 10   /* the entry needs more memory than the decoder allows (an
                                        LZMA dictionary over its 128 MiB limit) or can get; added
                                        after the codes above: a caller that does not know it
                                        should count it as a failure */

/* Bits answered by EGG_GetArchiveDamage: how the open archive's entry list ended. */
#define EGG_DAMAGE_NONE 0
#define EGG_DAMAGE_UNEXPECTED_END 0x1 /* the archive (or the last volume found) ends before its
                                         end marker: cut short, or a volume is missing */
#define EGG_DAMAGE_HEADERS 0x2        /* a record that cannot be read, or names longer in total
                                         than the decoder allows for the archive's size */

/* Event codes passed to the callback as its message type. */
#define EGG_EVENT_OUTPUT_PATH 1    /* fill text with the entry's full output path; answer 1 to
                                      extract, 2 to skip the entry, 3 to cancel */
#define EGG_EVENT_ENTRY_START 5    /* the entry is about to be extracted (answer ignored) */
#define EGG_EVENT_ENTRY_FINISH 6   /* the entry is done; result holds its EGG_RESULT_* code */
#define EGG_EVENT_QUERY_PASSWORD 7 /* fill text with the password; answer 1 to use it, 2 to
                                      skip the entry, 3 to cancel */

/* Capacity of the text buffer of EggCallbackData, in UTF-16 code units, terminator included. */
#define EGG_TEXT_CAPACITY 4096

typedef struct EggArchive* egg_handle;

/* One entry, filled by EGG_GetFileHeader. The two text pointers belong to the handle and
 * stay valid until the archive is closed, reopened or the handle destroyed. */
typedef struct EggFileHeader {
  uint32_t size;              /* set to sizeof(EggFileHeader) by the decoder */
  const char16_t* fileName;   /* entry path, "/" separated, no trailing "/" for folders */
  const char16_t* comment;    /* entry comment, empty when none */
  uint64_t packedSize;        /* stored bytes (without encryption headers) */
  uint64_t unpackedSize;
  uint32_t attribute;         /* Windows file attributes; 0x10 = folder */
  uint32_t crc;               /* CRC-32 of the uncompressed data */
  uint32_t method;            /* the format's own method number (EGG: 0 store, 1 deflate,
                                 2 bzip2, 3 AZO, 4 LZMA; ALZ: 0 store, 1 bzip2, 2 deflate) */
  int64_t lastModified;       /* FILETIME: 100 ns units since 1601-01-01 UTC */
  int64_t encrypted;          /* 1 when the entry is encrypted, else 0 */
} EggFileHeader;

/* Data record passed with every event. The text buffer and the result share offset 8. */
typedef struct EggCallbackData {
  uint32_t index;        /* the entry's index, as for EGG_GetFileHeader */
  uint32_t textCapacity; /* EGG_TEXT_CAPACITY; the callback writes at most this many units,
                            terminator included (longer texts are cut by the decoder) */
  union {
    char16_t text[EGG_TEXT_CAPACITY];
    int32_t result;
  };
} EggCallbackData;

typedef uint32_t (*EggEventProc)(void* user, uint32_t message, EggCallbackData* data);

/* Answers 1 and sets *type to EGG_TYPE_ALZ or EGG_TYPE_EGG when the file starts like one of
 * them; otherwise answers EGG_RESULT_TYPE_MISMATCH (or EGG_RESULT_IO when it cannot be read)
 * and sets *type to EGG_TYPE_INVALID. type may be NULL. */
EGG_API uint32_t EGG_IsValidArchive(const char16_t* archivePath, int32_t* type);

/* Creates a decoder handle that reports to eventProc with user as its first argument.
 * eventProc may be NULL when only listing is wanted. */
EGG_API uint32_t EGG_CreateEgg(egg_handle* handle, EggEventProc eventProc, void* user);

/* Frees the handle (closing its archive) and sets *handle to NULL. */
EGG_API uint32_t EGG_DestroyEgg(egg_handle* handle);

/* Opens an archive and reads its entry list. Split archives are followed from the given
 * volume: ALZ name.alz, name.a00, name.a01 ...; EGG volumes chained by their header IDs
 * (name.vol1.egg, name.vol2.egg ...). An archive whose list breaks off after some complete
 * entries opens with those entries (EGG_GetArchiveDamage then says why the list is short);
 * one that cannot be read at all answers an error. */
EGG_API uint32_t EGG_OpenArchive(egg_handle handle, const char16_t* archivePath);

/* Closes the open archive, if any. */
EGG_API uint32_t EGG_CloseArchive(egg_handle handle);

/* Extracts the entries, in archive order. For each entry: EGG_EVENT_OUTPUT_PATH; when
 * answered 1, EGG_EVENT_ENTRY_START, the work (with EGG_EVENT_QUERY_PASSWORD when needed)
 * and EGG_EVENT_ENTRY_FINISH. A file is written under a temporary name in its folder and
 * renamed over the output path only when complete with a matching CRC; missing folders are
 * created. Answers 1 when every chosen entry succeeded, EGG_RESULT_CANCEL when cancelled,
 * otherwise the first failing entry's result. */
EGG_API uint32_t EGG_Extract(egg_handle handle);

/* Like EGG_Extract without writing anything and without EGG_EVENT_OUTPUT_PATH: every entry
 * is decoded and checked. */
EGG_API uint32_t EGG_Test(egg_handle handle);

EGG_API uint32_t EGG_GetFileCount(egg_handle handle, uint32_t* count);

/* Fills *header for the entry at index (0 to count-1). */
EGG_API uint32_t EGG_GetFileHeader(egg_handle handle, uint32_t index, EggFileHeader* header);

/* Sets *flags to the EGG_DAMAGE_* bits of the open archive: 0 when its entry list reached the
 * archive's end marker; otherwise entries after the last one listed may be missing. Answers
 * EGG_RESULT_FAIL (and leaves *flags alone) when no archive is open. Added after the nine
 * entry points above: a caller that finds it missing in an older library knows nothing
 * about damage. */
EGG_API uint32_t EGG_GetArchiveDamage(egg_handle handle, uint32_t* flags);

#ifdef __cplusplus
}
#endif

#endif /* VELMOR_UNEGG32_API_H */
