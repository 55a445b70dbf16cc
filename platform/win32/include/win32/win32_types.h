/* The Windows data types that the imaging interface and the Windows stand-ins
 * exchange, with the widths Windows gives them (LONG and DWORD are 32 bits even
 * where C's long is 64). C-compatible: the engine's boundary is plain C. */
#ifndef QUILLORY_WIN32_TYPES_H
#define QUILLORY_WIN32_TYPES_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t BOOL;
#ifndef TRUE
#define FALSE 0
#define TRUE 1
#endif
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t INT;
typedef uint32_t UINT;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t UINT_PTR;
typedef size_t SIZE_T;
typedef char CHAR;
typedef uint16_t WCHAR; /* one UTF-16LE unit */
typedef int32_t HRESULT;
typedef uint32_t PROPID;

typedef struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
} GUID;
typedef GUID CLSID;
typedef GUID IID;

/* Opaque handles of the Windows side; 0 means none. */
typedef struct HGLOBAL__* HGLOBAL;
typedef struct HDC__* HDC;
typedef struct HWND__* HWND;
typedef struct HBITMAP__* HBITMAP;
typedef struct HICON__* HICON;
typedef struct HRGN__* HRGN;
typedef struct HFONT__* HFONT;
typedef struct HPALETTE__* HPALETTE;
typedef struct HINSTANCE__* HINSTANCE;
typedef struct HENHMETAFILE__* HENHMETAFILE;
typedef struct HMETAFILE__* HMETAFILE;
typedef void* HGDIOBJ;
typedef void* HANDLE;

enum { LF_FACESIZE = 32 };

typedef struct LOGFONTA {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    CHAR lfFaceName[LF_FACESIZE];
} LOGFONTA;

typedef struct LOGFONTW {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    WCHAR lfFaceName[LF_FACESIZE];
} LOGFONTW;

/* Device-independent bitmaps. A BITMAPINFOHEADER (or a longer header that
 * starts with one; biSize says which) is followed by the bit masks of a
 * BI_BITFIELDS bitmap and then by its colour table. */
enum { BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3, BI_JPEG = 4, BI_PNG = 5 };
enum { DIB_RGB_COLORS = 0, DIB_PAL_COLORS = 1 };

#ifndef QUILLORY_HAVE_BITMAPINFO
#define QUILLORY_HAVE_BITMAPINFO 1
typedef struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight; /* positive for bottom-up rows, negative for top-down */
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
} BITMAPINFOHEADER;

typedef struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
} RGBQUAD;

/* Declared with one colour; the colour table that follows the header is as
 * long as the header says. */
typedef struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
} BITMAPINFO;
#endif

/* What GetObject answers for a bitmap. bmBits is the first byte of a DIB
 * section's pixels (its bottom row when the rows are bottom-up) and NULL for
 * a device-dependent bitmap. */
typedef struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    void* bmBits;
} BITMAP;

/* What GetObject answers for a DIB section given room for it. */
typedef struct DIBSECTION {
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih;
    DWORD dsBitfields[3];
    HANDLE dshSection;
    DWORD dsOffset;
} DIBSECTION;

typedef struct ICONINFO {
    BOOL fIcon;
    DWORD xHotspot;
    DWORD yHotspot;
    HBITMAP hbmMask;
    HBITMAP hbmColor;
} ICONINFO;

typedef struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
} PALETTEENTRY;

/* Declared with one entry; a palette of palNumEntries entries occupies
 * offsetof(LOGPALETTE, palPalEntry) + palNumEntries * sizeof(PALETTEENTRY). */
typedef struct LOGPALETTE {
    WORD palVersion;
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1];
} LOGPALETTE;

/* The layouts Windows gives these records on a 64-bit target; a caller
 * reading a record of another size would misread every field after the
 * first difference. */
#ifdef __cplusplus
#define QUILLORY_WIN32_STATIC_ASSERT(condition, message) static_assert(condition, message)
#else
#define QUILLORY_WIN32_STATIC_ASSERT(condition, message) _Static_assert(condition, message)
#endif
QUILLORY_WIN32_STATIC_ASSERT(sizeof(BITMAPINFOHEADER) == 40, "BITMAPINFOHEADER layout");
QUILLORY_WIN32_STATIC_ASSERT(sizeof(RGBQUAD) == 4, "RGBQUAD layout");
QUILLORY_WIN32_STATIC_ASSERT(sizeof(BITMAPINFO) == 44, "BITMAPINFO layout");
QUILLORY_WIN32_STATIC_ASSERT(sizeof(BITMAP) == 32, "BITMAP layout");
QUILLORY_WIN32_STATIC_ASSERT(offsetof(BITMAP, bmBits) == 24, "BITMAP layout");
QUILLORY_WIN32_STATIC_ASSERT(sizeof(DIBSECTION) == 104, "DIBSECTION layout");
QUILLORY_WIN32_STATIC_ASSERT(offsetof(DIBSECTION, dsBitfields) == 72, "DIBSECTION layout");
QUILLORY_WIN32_STATIC_ASSERT(offsetof(DIBSECTION, dshSection) == 88, "DIBSECTION layout");
QUILLORY_WIN32_STATIC_ASSERT(offsetof(DIBSECTION, dsOffset) == 96, "DIBSECTION layout");
QUILLORY_WIN32_STATIC_ASSERT(sizeof(ICONINFO) == 32, "ICONINFO layout");
QUILLORY_WIN32_STATIC_ASSERT(offsetof(ICONINFO, hbmMask) == 16, "ICONINFO layout");
QUILLORY_WIN32_STATIC_ASSERT(sizeof(PALETTEENTRY) == 4, "PALETTEENTRY layout");
QUILLORY_WIN32_STATIC_ASSERT(sizeof(LOGPALETTE) == 8, "LOGPALETTE layout");

/* COM results. */
#define S_OK ((HRESULT)0)
#define S_FALSE ((HRESULT)1)
#define E_NOTIMPL ((HRESULT)0x80004001u)
#define E_NOINTERFACE ((HRESULT)0x80004002u)
#define E_POINTER ((HRESULT)0x80004003u)
#define E_FAIL ((HRESULT)0x80004005u)
#define E_OUTOFMEMORY ((HRESULT)0x8007000Eu)
#define E_INVALIDARG ((HRESULT)0x80070057u)
#define STG_E_INVALIDFUNCTION ((HRESULT)0x80030001u)
#define STG_E_INVALIDHANDLE ((HRESULT)0x80030006u)
#define STG_E_INVALIDPOINTER ((HRESULT)0x80030009u)
#define STG_E_MEDIUMFULL ((HRESULT)0x80030070u)
#define STG_E_INVALIDFLAG ((HRESULT)0x800300FFu)
#define CO_E_CLASSSTRING ((HRESULT)0x800401F3u)

typedef struct LARGE_INTEGER {
    int64_t QuadPart;
} LARGE_INTEGER;

typedef struct ULARGE_INTEGER {
    uint64_t QuadPart;
} ULARGE_INTEGER;

typedef struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
} FILETIME;

typedef struct STATSTG {
    WCHAR* pwcsName;
    DWORD type;
    ULARGE_INTEGER cbSize;
    FILETIME mtime;
    FILETIME ctime;
    FILETIME atime;
    DWORD grfMode;
    DWORD grfLocksSupported;
    CLSID clsid;
    DWORD grfStateBits;
    DWORD reserved;
} STATSTG;

/* Seek origins and Stat flags of IStream. */
enum { STREAM_SEEK_SET = 0, STREAM_SEEK_CUR = 1, STREAM_SEEK_END = 2 };
enum { STATFLAG_DEFAULT = 0, STATFLAG_NONAME = 1 };
enum { STGTY_STREAM = 2 };
enum { STGM_READWRITE = 2 };

/* A COM-style stream: a pointer to a table of methods in the COM order
 * (IUnknown's three, then ISequentialStream's two, then IStream's nine). */
typedef struct IStream IStream;
typedef struct IStreamVtbl {
    HRESULT (*QueryInterface)(IStream* self, const IID* iid, void** object);
    ULONG (*AddRef)(IStream* self);
    ULONG (*Release)(IStream* self);
    HRESULT (*Read)(IStream* self, void* buffer, ULONG count, ULONG* read);
    HRESULT (*Write)(IStream* self, const void* buffer, ULONG count, ULONG* written);
    HRESULT (*Seek)(IStream* self, LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position);
    HRESULT (*SetSize)(IStream* self, ULARGE_INTEGER size);
    HRESULT (*CopyTo)
    (IStream* self, IStream* target, ULARGE_INTEGER count, ULARGE_INTEGER* read, ULARGE_INTEGER* written);
    HRESULT (*Commit)(IStream* self, DWORD flags);
    HRESULT (*Revert)(IStream* self);
    HRESULT (*LockRegion)(IStream* self, ULARGE_INTEGER offset, ULARGE_INTEGER count, DWORD lockType);
    HRESULT (*UnlockRegion)(IStream* self, ULARGE_INTEGER offset, ULARGE_INTEGER count, DWORD lockType);
    HRESULT (*Stat)(IStream* self, STATSTG* stat, DWORD flags);
    HRESULT (*Clone)(IStream* self, IStream** clone);
} IStreamVtbl;

struct IStream {
    const IStreamVtbl* lpVtbl;
};

#ifdef __cplusplus
}
#endif

#endif
