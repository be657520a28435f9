/* c_api_test.c -- the C interface from C: statuses and their sentences, NULL
 * arguments, key lengths, the built-in key against a NULL key, known texts
 * under keys of 4, 8, 16 and 56 bytes, the compressed pair, and the
 * caller-buffer forms against the allocating ones.
 *
 * Built as C99 with every warning an error, so it also checks that the
 * header is plain C99 on its own: it comes first. */
#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <tovik/c.h>

static int failures = 0;

#define CHECK(condition)                                                   \
  do {                                                                     \
    if (!(condition)) {                                                    \
      fprintf(stderr, "%s:%d: %s: check failed: %s\n", __FILE__, __LINE__, \
              current_case, #condition);                                   \
      ++failures;                                                          \
    }                                                                      \
  } while (0)

static const char* current_case = "";

/* The four operations behind one signature, for tables over all of them. */
typedef int (*Operation)(const tovik_key* key, const void* in, size_t length,
                         void** out, size_t* out_length);

static int Seal(const tovik_key* key, const void* in, size_t length, void** out,
                size_t* out_length) {
  return tovik_seal(key, in, length, (char**)out, out_length);
}
static int Open(const tovik_key* key, const void* in, size_t length, void** out,
                size_t* out_length) {
  return tovik_open(key, (const char*)in, length, (unsigned char**)out,
                    out_length);
}
static int OpenStrict(const tovik_key* key, const void* in, size_t length,
                      void** out, size_t* out_length) {
  return tovik_open_strict(key, (const char*)in, length, (unsigned char**)out,
                           out_length);
}
static int SealCompressed(const tovik_key* key, const void* in, size_t length,
                          void** out, size_t* out_length) {
  return tovik_seal_compressed(key, in, length, (char**)out, out_length);
}
static int OpenCompressed(const tovik_key* key, const void* in, size_t length,
                          void** out, size_t* out_length) {
  return tovik_open_compressed(key, (const char*)in, length,
                               (unsigned char**)out, out_length);
}

static int OpenCompressedUnlimited(const tovik_key* key, const void* in,
                                   size_t length, void** out,
                                   size_t* out_length) {
  return tovik_open_compressed_limited(key, (const char*)in, length, SIZE_MAX,
                                       (unsigned char**)out, out_length);
}

static const struct {
  const char* name;
  Operation run;
} kOperations[] = {
    {"tovik_seal", Seal},
    {"tovik_open", Open},
    {"tovik_open_strict", OpenStrict},
    {"tovik_seal_compressed", SealCompressed},
    {"tovik_open_compressed", OpenCompressed},
    {"tovik_open_compressed_limited", OpenCompressedUnlimited},
};
#define COUNT(array) (sizeof(array) / sizeof((array)[0]))

/* A result: status, bytes, and whether the outputs kept the contract (a zero
 * byte after the bytes on success; NULL and 0 on failure). */
typedef struct {
  int status;
  char* bytes;
  size_t length;
} Result;

static Result Call(Operation run, const tovik_key* key, const void* in,
                   size_t length) {
  Result r;
  /* Junk first, so that outputs left unset are caught. */
  r.bytes = (char*)&r;
  r.length = 12345;
  r.status = run(key, in, length, (void**)&r.bytes, &r.length);
  if (r.status == TOVIK_OK) {
    CHECK(r.bytes != NULL);
    if (r.bytes != NULL) CHECK(r.bytes[r.length] == '\0');
  } else {
    CHECK(r.bytes == NULL);
    CHECK(r.length == 0);
  }
  return r;
}

static int Same(const Result* r, const void* bytes, size_t length) {
  return r->status == TOVIK_OK && r->length == length &&
         memcmp(r->bytes, bytes, length) == 0;
}

static void Version(void) {
  current_case = "version";
  CHECK(strcmp(tovik_version(), TOVIK_TEST_VERSION) == 0);
}

static void Sentences(void) {
  static const int known[] = {TOVIK_OK,
                              TOVIK_ERROR_NO_MEMORY,
                              TOVIK_ERROR_INVALID_ARGUMENT,
                              TOVIK_ERROR_NOT_COMPRESSIBLE,
                              TOVIK_ERROR_NOT_SEALED,
                              TOVIK_ERROR_BUFFER_TOO_SMALL,
                              TOVIK_ERROR_MALFORMED,
                              TOVIK_ERROR_TOO_LARGE};
  static const int unknown[] = {1, -8, -1000, INT_MIN, INT_MAX};
  size_t i, j;
  current_case = "tovik_strerror";
  for (i = 0; i < COUNT(known); ++i) {
    const char* sentence = tovik_strerror(known[i]);
    CHECK(sentence != NULL && strlen(sentence) > 0);
    for (j = 0; j < i; ++j) CHECK(strcmp(sentence, tovik_strerror(known[j])));
    for (j = 0; j < COUNT(unknown); ++j)
      CHECK(strcmp(sentence, tovik_strerror(unknown[j])) != 0);
  }
  for (j = 0; j < COUNT(unknown); ++j)
    CHECK(tovik_strerror(unknown[j]) != NULL);
  CHECK(TOVIK_OK == 0);
  CHECK(TOVIK_ERROR_NO_MEMORY < 0 && TOVIK_ERROR_INVALID_ARGUMENT < 0 &&
        TOVIK_ERROR_NOT_COMPRESSIBLE < 0 && TOVIK_ERROR_NOT_SEALED < 0 &&
        TOVIK_ERROR_BUFFER_TOO_SMALL < 0 && TOVIK_ERROR_MALFORMED < 0 &&
        TOVIK_ERROR_TOO_LARGE < 0);
}

static void KeyLengths(void) {
  static const unsigned char bytes[64] = {1, 2, 3, 4, 5, 6, 7, 8};
  static const size_t refused[] = {0, 1, 3, 57, 64};
  static const size_t taken[] = {4, 5, 8, 16, 55, 56};
  size_t i;
  current_case = "tovik_key_new";
  for (i = 0; i < COUNT(refused); ++i)
    CHECK(tovik_key_new(bytes, refused[i]) == NULL);
  for (i = 0; i < COUNT(taken); ++i) {
    tovik_key* key = tovik_key_new(bytes, taken[i]);
    CHECK(key != NULL);
    tovik_key_free(key);
  }
  CHECK(tovik_key_new(NULL, 8) == NULL);
  tovik_key_free(NULL);
  CHECK(tovik_builtin_key() != NULL);
  CHECK(tovik_builtin_key() == tovik_builtin_key());
}

/* Texts sealed by OpenSSL alone (BF-ECB with the key length set, the text
 * completed with zero bytes, then Base64). */
static void KnownTexts(void) {
  static const char text[] = "Sealed under a key chosen at run time.";
  static const struct {
    const char* key_hex;
    const char* sealed;
  } kCases[] = {
      {"6b657931", "mx7WrvhnnxFkxW+IarHUBpKmVsfaioI1NKgMaNa/Hg9PyxUkAdSIxA=="},
      {"0123456789abcdef",
       "y+QtUY3gYayolsihqGfZeX+6M3ji5SxGxefGOmE450CQpHzu/ihTrA=="},
      {"00112233445566778899aabbccddeeff",
       "YLSnel/ergAKQT0QU2wyOEpP9fwLwlZyMyGCNOoaSRNAvLv9Qa3Xgg=="},
      {"0b30557a9fc4e90e33587da2c7ec11365b80a5caef14395e83a8cdf2173c6186abd0f5"
       "1a3f6489aed3f81d42678cb1d6fb20456a8fb4d9fe",
       "nLjxTyUQueAjleu8COwOGKgDKJYSNGFAcxcDIjGttJ+Jo8BcWNnN7g=="},
  };
  size_t i, k;
  for (i = 0; i < COUNT(kCases); ++i) {
    unsigned char key_bytes[56];
    const size_t key_length = strlen(kCases[i].key_hex) / 2;
    tovik_key* key;
    Result sealed, opened;
    current_case = kCases[i].key_hex;
    for (k = 0; k < key_length; ++k) {
      unsigned value;
      sscanf(kCases[i].key_hex + 2 * k, "%2x", &value);
      key_bytes[k] = (unsigned char)value;
    }
    key = tovik_key_new(key_bytes, key_length);
    CHECK(key != NULL);
    if (key == NULL) continue;
    sealed = Call(Seal, key, text, strlen(text));
    CHECK(Same(&sealed, kCases[i].sealed, strlen(kCases[i].sealed)));
    opened = Call(Open, key, kCases[i].sealed, strlen(kCases[i].sealed));
    CHECK(Same(&opened, text, strlen(text)));
    tovik_free(sealed.bytes);
    tovik_free(opened.bytes);
    tovik_key_free(key);
  }
}

/* A NULL key is the built-in key, and the built-in key is not the others. */
static void BuiltinKey(void) {
  static const char text[] = "built in";
  const unsigned char other_bytes[8] = {'o', 't', 'h', 'e', 'r', 'k', 'e', 'y'};
  tovik_key* other = tovik_key_new(other_bytes, sizeof other_bytes);
  Result by_null, by_builtin, by_other, opened;
  current_case = "built-in key";
  by_null = Call(Seal, NULL, text, strlen(text));
  by_builtin = Call(Seal, tovik_builtin_key(), text, strlen(text));
  by_other = Call(Seal, other, text, strlen(text));
  CHECK(Same(&by_null, by_builtin.bytes, by_builtin.length));
  CHECK(!Same(&by_null, by_other.bytes, by_other.length));
  opened = Call(Open, tovik_builtin_key(), by_null.bytes, by_null.length);
  CHECK(Same(&opened, text, strlen(text)));
  tovik_free(by_null.bytes);
  tovik_free(by_builtin.bytes);
  tovik_free(by_other.bytes);
  tovik_free(opened.bytes);
  tovik_key_free(other);
}

/* Every operation: a NULL input with a length is refused, a NULL input with
 * none is the empty text, and NULL output pointers are refused. */
static void NullArguments(void) {
  size_t i;
  for (i = 0; i < COUNT(kOperations); ++i) {
    Result r;
    char* out = (char*)&r;
    size_t out_length = 99;
    current_case = kOperations[i].name;
    r = Call(kOperations[i].run, NULL, NULL, 5);
    CHECK(r.status == TOVIK_ERROR_INVALID_ARGUMENT);
    r = Call(kOperations[i].run, NULL, NULL, 0);
    if (kOperations[i].run == SealCompressed)
      CHECK(r.status == TOVIK_ERROR_NOT_COMPRESSIBLE);
    else
      CHECK(r.status == TOVIK_OK && r.length == 0);
    tovik_free(r.bytes);
    CHECK(kOperations[i].run(NULL, "ab", 2, NULL, &out_length) ==
          TOVIK_ERROR_INVALID_ARGUMENT);
    CHECK(out_length == 0);
    CHECK(kOperations[i].run(NULL, "ab", 2, (void**)&out, NULL) ==
          TOVIK_ERROR_INVALID_ARGUMENT);
    CHECK(out == NULL);
  }
}

static void ZeroFill(void) {
  static const char text[] = {'a', 'b', 0, 0};
  Result sealed, opened;
  current_case = "zero fill";
  sealed = Call(Seal, NULL, text, sizeof text);
  CHECK(sealed.length == 12); /* one block, Base64 */
  opened = Call(Open, NULL, sealed.bytes, sealed.length);
  /* The fill goes, and the text's own trailing zero bytes with it. */
  CHECK(Same(&opened, "ab", 2));
  tovik_free(sealed.bytes);
  tovik_free(opened.bytes);
}

static void CompressedPair(void) {
  char text[3000];
  const unsigned char key_bytes[16] = "sixteen byte key";
  tovik_key* key = tovik_key_new(key_bytes, sizeof key_bytes);
  Result sealed, opened, plain, wrong, empty, refused;
  size_t i;
  current_case = "compressed pair";
  /* Compressible, with zero bytes at its end that the pair keeps. */
  for (i = 0; i < sizeof text; ++i) text[i] = "compress me "[i % 12];
  text[sizeof text - 1] = text[sizeof text - 2] = 0;
  sealed = Call(SealCompressed, key, text, sizeof text);
  CHECK(sealed.status == TOVIK_OK && sealed.length < sizeof text);
  opened = Call(OpenCompressed, key, sealed.bytes, sealed.length);
  CHECK(Same(&opened, text, sizeof text));
  wrong = Call(OpenCompressed, NULL, sealed.bytes, sealed.length);
  CHECK(wrong.status == TOVIK_ERROR_NOT_SEALED);
  refused = Call(SealCompressed, key, "short", 5);
  CHECK(refused.status == TOVIK_ERROR_NOT_COMPRESSIBLE);
  plain = Call(Seal, key, text, sizeof text);
  tovik_free(opened.bytes);
  opened = Call(OpenCompressed, key, plain.bytes, plain.length);
  CHECK(opened.status == TOVIK_ERROR_NOT_SEALED);
  empty = Call(OpenCompressed, key, "", 0);
  CHECK(empty.status == TOVIK_OK && empty.length == 0);
  tovik_free(sealed.bytes);
  tovik_free(plain.bytes);
  tovik_free(empty.bytes);
  tovik_key_free(key);
}

/* The compressed opening's limit: 10 MiB of zero bytes, sealed in about
 * 14 KB, open under a limit of their size or more and are refused with
 * TOVIK_ERROR_TOO_LARGE below it; the default limit lets them through. */
#define LIMIT_FIXTURE_SIZE ((size_t)10 << 20)
static void CompressedLimit(void) {
  static const struct {
    size_t limit;
    int status;
  } kCases[] = {
      {LIMIT_FIXTURE_SIZE, TOVIK_OK},
      {SIZE_MAX, TOVIK_OK},
      {LIMIT_FIXTURE_SIZE - 1, TOVIK_ERROR_TOO_LARGE},
      {LIMIT_FIXTURE_SIZE / 2, TOVIK_ERROR_TOO_LARGE},
      {0, TOVIK_ERROR_TOO_LARGE},
  };
  const size_t size = LIMIT_FIXTURE_SIZE;
  unsigned char* zeros = calloc(size, 1);
  Result sealed, opened;
  size_t i;
  current_case = "compressed limit";
  CHECK(zeros != NULL);
  if (zeros == NULL) return;
  sealed = Call(SealCompressed, NULL, zeros, size);
  CHECK(sealed.status == TOVIK_OK && sealed.length < size / 500);
  for (i = 0; i < COUNT(kCases); ++i) {
    const size_t limit = kCases[i].limit;
    Result r;
    r.bytes = (char*)&r;
    r.length = 12345;
    r.status =
        tovik_open_compressed_limited(NULL, sealed.bytes, sealed.length, limit,
                                      (unsigned char**)&r.bytes, &r.length);
    CHECK(r.status == kCases[i].status);
    if (r.status == TOVIK_OK)
      CHECK(r.length == size && memcmp(r.bytes, zeros, size) == 0 &&
            r.bytes[size] == 0);
    else
      CHECK(r.bytes == NULL && r.length == 0);
    tovik_free(r.bytes);
  }
  opened = Call(OpenCompressed, NULL, sealed.bytes, sealed.length);
  CHECK(Same(&opened, zeros, size));
  tovik_free(opened.bytes);
  tovik_free(sealed.bytes);
  free(zeros);
}

/* The junk a caller's buffer holds before a call, and the guard bytes past
 * its capacity that no call may touch. */
#define JUNK 0xA5
#define GUARD 16

static int Untouched(const unsigned char* p, size_t n) {
  size_t i;
  for (i = 0; i < n; ++i)
    if (p[i] != JUNK) return 0;
  return 1;
}

/* tovik_seal_into and tovik_open_into give what tovik_seal and tovik_open
 * give, at the lengths where blocks, Base64 groups and the codec's internal
 * pieces begin and end; one byte less room is refused with the room needed,
 * and nothing past the capacity is ever written. Every prefix of each sealed
 * text is opened too, so the bound holds for lengths that are not whole
 * groups. */
static void IntoForms(void) {
  static const size_t lengths[] = {0,    1,    7,    8,    9,    15,   16,
                                   17,   23,   24,   25,   47,   48,   49,
                                   6143, 6144, 6145, 6151, 6152, 12289};
  static unsigned char text[12289];
  static unsigned char buffer[16500 + GUARD];
  const unsigned char key_bytes[5] = {9, 8, 7, 6, 5};
  tovik_key* key = tovik_key_new(key_bytes, sizeof key_bytes);
  size_t i, m;
  /* No zero byte but the ones put at the end below. */
  for (i = 0; i < sizeof text; ++i) text[i] = (unsigned char)(1 + i % 255);
  for (i = 0; i < COUNT(lengths); ++i) {
    const size_t n = lengths[i];
    char name[64];
    Result sealed;
    size_t need, got;
    sprintf(name, "into forms, %u bytes", (unsigned)n);
    current_case = name;
    /* Zero bytes at the end, which opening drops, at every third length. */
    if (n > 0 && i % 3 == 0) text[n - 1] = 0;
    sealed = Call(Seal, key, text, n);
    need = tovik_sealed_length(n);
    CHECK(need == sealed.length);
    CHECK(need + GUARD <= sizeof buffer);

    memset(buffer, JUNK, sizeof buffer);
    CHECK(tovik_seal_into(key, text, n, (char*)buffer, need, &got) == TOVIK_OK);
    CHECK(got == need && Same(&sealed, buffer, got));
    CHECK(Untouched(buffer + need, GUARD));
    if (need > 0) {
      memset(buffer, JUNK, sizeof buffer);
      got = 0;
      CHECK(tovik_seal_into(key, text, n, (char*)buffer, need - 1, &got) ==
            TOVIK_ERROR_BUFFER_TOO_SMALL);
      CHECK(got == need && Untouched(buffer, need + GUARD));
    }

    for (m = 0; m <= sealed.length; ++m) {
      const size_t room = tovik_opened_length_max(m);
      Result opened;
      /* The whole sealed text and, for the long ones, a few prefixes near
       * its end; every prefix of the short ones. */
      if (n > 64 && m != 0 && m + 9 < sealed.length) continue;
      opened = Call(Open, key, sealed.bytes, m);
      CHECK(room + GUARD <= sizeof buffer);
      memset(buffer, JUNK, sizeof buffer);
      CHECK(tovik_open_into(key, sealed.bytes, m, buffer, room, &got) ==
            TOVIK_OK);
      CHECK(Same(&opened, buffer, got));
      CHECK(Untouched(buffer + room, GUARD));
      if (m == sealed.length) CHECK(got == (i % 3 == 0 ? n - (n > 0) : n));
      if (room > 0) {
        memset(buffer, JUNK, sizeof buffer);
        got = 0;
        CHECK(tovik_open_into(key, sealed.bytes, m, buffer, room - 1, &got) ==
              TOVIK_ERROR_BUFFER_TOO_SMALL);
        CHECK(got == room && Untouched(buffer, room + GUARD));
      }
      tovik_free(opened.bytes);
    }
    if (n > 0 && i % 3 == 0) text[n - 1] = (unsigned char)(1 + (n - 1) % 255);
    tovik_free(sealed.bytes);
  }
  tovik_key_free(key);
}

/* The caller-buffer forms' arguments: NULL inputs and outputs, a zero
 * capacity, and the length bounds. */
static void IntoArguments(void) {
  char out[16];
  size_t got;
  current_case = "into arguments";
  got = 7;
  CHECK(tovik_seal_into(NULL, NULL, 5, out, sizeof out, &got) ==
            TOVIK_ERROR_INVALID_ARGUMENT &&
        got == 0);
  got = 7;
  CHECK(tovik_open_into(NULL, NULL, 5, (unsigned char*)out, sizeof out, &got) ==
            TOVIK_ERROR_INVALID_ARGUMENT &&
        got == 0);
  got = 7;
  CHECK(tovik_seal_into(NULL, "ab", 2, NULL, 12, &got) ==
            TOVIK_ERROR_INVALID_ARGUMENT &&
        got == 0);
  got = 7;
  CHECK(tovik_open_into(NULL, "abcd", 4, NULL, 8, &got) ==
            TOVIK_ERROR_INVALID_ARGUMENT &&
        got == 0);
  CHECK(tovik_seal_into(NULL, "ab", 2, out, sizeof out, NULL) ==
        TOVIK_ERROR_INVALID_ARGUMENT);
  CHECK(tovik_open_into(NULL, "abcd", 4, (unsigned char*)out, sizeof out,
                        NULL) == TOVIK_ERROR_INVALID_ARGUMENT);
  /* A NULL buffer without capacity asks for the room a result needs. */
  CHECK(tovik_seal_into(NULL, "ab", 2, NULL, 0, &got) ==
            TOVIK_ERROR_BUFFER_TOO_SMALL &&
        got == 12);
  CHECK(tovik_open_into(NULL, "abcd", 4, NULL, 0, &got) ==
            TOVIK_ERROR_BUFFER_TOO_SMALL &&
        got == 8);
  /* The empty text needs no room at all. */
  got = 7;
  CHECK(tovik_seal_into(NULL, NULL, 0, NULL, 0, &got) == TOVIK_OK && got == 0);
  got = 7;
  CHECK(tovik_open_into(NULL, NULL, 0, NULL, 0, &got) == TOVIK_OK && got == 0);
  CHECK(tovik_sealed_length(SIZE_MAX) == SIZE_MAX);
  CHECK(tovik_sealed_length(SIZE_MAX / 4 * 3) == SIZE_MAX);
  CHECK(tovik_sealed_length(SIZE_MAX / 2) > SIZE_MAX / 2 &&
        tovik_sealed_length(SIZE_MAX / 2) < SIZE_MAX);
  CHECK(tovik_opened_length_max(SIZE_MAX) >= SIZE_MAX / 4 * 3);
  CHECK(tovik_opened_length_max(SIZE_MAX) % 8 == 0);
  got = 7;
  CHECK(tovik_seal_into(NULL, "x", SIZE_MAX / 4 * 3, out, sizeof out, &got) ==
            TOVIK_ERROR_NO_MEMORY &&
        got == 0);
}

/* tovik_open_strict: well-formed texts open as tovik_open opens them, under
 * any key; a text wrapped or damaged on the way is refused, where tovik_open
 * opens it to other bytes. */
static void StrictOpen(void) {
  static const char text[] =
      "a text long enough that base64 wraps it at 76 "
      "columns, 57 bytes a line";
  /* Each a form of |sealed| as it may arrive, none of them well-formed. */
  static const struct {
    const char* name;
    size_t cut;         /* the text's first |cut| characters, ... */
    const char* tail;   /* ... then these */
    size_t skip;        /* ... then the rest from |cut| + |skip| */
    const char* reason; /* in what tovik_sealed_text_problem says */
  } kMalformed[] = {
      {"wrapped at 76 columns", 76, "\n", 0, "line break"},
      {"CRLF at the end", (size_t)-1, "\r\n", 0, "line break"},
      {"bad character", 4, "*", 1, "outside the Base64 alphabet"},
      {"= inside", 4, "=", 1, "before its end"},
      {"one character short", (size_t)-2, "", 1, "multiple of 4"},
      {"3 bytes more", (size_t)-1, "AAAA", 0, "8-byte blocks"},
  };
  const unsigned char key_bytes[] = {1, 2, 3, 4, 5, 6, 7, 8};
  tovik_key* other = tovik_key_new(key_bytes, sizeof key_bytes);
  Result sealed, strict, lenient;
  size_t i, n;
  CHECK(other != NULL);
  for (n = 0; n <= 24; ++n) {
    const tovik_key* key = n % 2 ? other : NULL;
    current_case = "tovik_open_strict, well-formed";
    sealed = Call(Seal, key, text, n);
    strict = Call(OpenStrict, key, sealed.bytes, sealed.length);
    lenient = Call(Open, key, sealed.bytes, sealed.length);
    CHECK(Same(&strict, lenient.bytes, lenient.length));
    CHECK(Same(&strict, text, n));
    CHECK(tovik_sealed_text_problem(sealed.bytes, sealed.length) == NULL);
    tovik_free(sealed.bytes);
    tovik_free(strict.bytes);
    tovik_free(lenient.bytes);
  }
  sealed = Call(Seal, NULL, text, strlen(text));
  CHECK(sealed.length > 80);
  for (i = 0; i < COUNT(kMalformed); ++i) {
    char bad[200];
    size_t cut = kMalformed[i].cut == (size_t)-1   ? sealed.length
                 : kMalformed[i].cut == (size_t)-2 ? sealed.length - 1
                                                   : kMalformed[i].cut;
    size_t tail = strlen(kMalformed[i].tail);
    size_t rest = sealed.length - cut - kMalformed[i].skip;
    current_case = kMalformed[i].name;
    memcpy(bad, sealed.bytes, cut);
    memcpy(bad + cut, kMalformed[i].tail, tail);
    memcpy(bad + cut + tail, sealed.bytes + sealed.length - rest, rest);
    strict = Call(OpenStrict, NULL, bad, cut + tail + rest);
    CHECK(strict.status == TOVIK_ERROR_MALFORMED);
    CHECK(strstr(tovik_sealed_text_problem(bad, cut + tail + rest),
                 kMalformed[i].reason) != NULL);
    lenient = Call(Open, NULL, bad, cut + tail + rest);
    CHECK(lenient.status == TOVIK_OK);
    tovik_free(lenient.bytes);
  }
  tovik_free(sealed.bytes);
  tovik_key_free(other);
  current_case = "tovik_sealed_text_problem, NULL";
  CHECK(tovik_sealed_text_problem(NULL, 0) == NULL);
  CHECK(tovik_sealed_text_problem(NULL, 4) != NULL);
}

int main(void) {
  Version();
  Sentences();
  KeyLengths();
  KnownTexts();
  BuiltinKey();
  NullArguments();
  ZeroFill();
  StrictOpen();
  CompressedPair();
  CompressedLimit();
  IntoForms();
  IntoArguments();
  if (failures != 0) {
    fprintf(stderr, "%d checks failed\n", failures);
    return EXIT_FAILURE;
  }
  printf("c_api_test: all checks passed\n");
  return EXIT_SUCCESS;
}
