/* seal_c -- seals or opens standard input through Tovik's C interface: a C
 * program built on the shared library the way any C program would build on
 * it,
 *   cc -std=c99 -o seal_c seal_c.c $(pkg-config --cflags --libs tovik)
 *
 *   seal_c [--key-file FILE] seal|open|seal-compressed|open-compressed
 *
 * FILE holds the key as hex digits (8 to 112 of them, white space around
 * them ignored); without it the key built into the library is used. The
 * result goes to standard output as it is (a sealed text without a line
 * break). Exit status: 0 on success, 1 when the library refuses the text,
 * 2 for a usage error or a key file that cannot be used. */
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <tovik/c.h>

enum { kMaxKeyBytes = 56 };

/* read_all returns what |in| holds, in a block the caller frees, or NULL. */
static unsigned char* read_all(FILE* in, size_t* length) {
  size_t size = 0, capacity = 1 << 16;
  unsigned char* data = malloc(capacity);
  size_t got;
  while (data != NULL &&
         (got = fread(data + size, 1, capacity - size, in)) > 0) {
    size += got;
    if (size == capacity) {
      unsigned char* grown = realloc(data, capacity * 2);
      if (grown == NULL) free(data);
      data = grown;
      capacity *= 2;
    }
  }
  if (data != NULL && ferror(in)) {
    free(data);
    data = NULL;
  }
  *length = size;
  return data;
}

static int hex_value(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = tolower(c);
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

/* read_key returns the key that the hex digits in |path| give, or NULL after
 * saying on standard error what is wrong with the file. */
static tovik_key* read_key(const char* path) {
  FILE* file = fopen(path, "r");
  if (file == NULL) {
    fprintf(stderr, "seal_c: cannot read the key file %s\n", path);
    return NULL;
  }
  size_t length;
  unsigned char* text = read_all(file, &length);
  fclose(file);
  if (text == NULL) {
    fprintf(stderr, "seal_c: cannot read the key file %s\n", path);
    return NULL;
  }
  size_t start = 0, end = length;
  while (start < end && isspace(text[start])) ++start;
  while (end > start && isspace(text[end - 1])) --end;
  unsigned char bytes[kMaxKeyBytes];
  size_t digits = end - start;
  int usable = digits % 2 == 0 && digits / 2 >= 4 && digits / 2 <= kMaxKeyBytes;
  for (size_t i = 0; usable && i < digits; i += 2) {
    int high = hex_value(text[start + i]), low = hex_value(text[start + i + 1]);
    usable = high >= 0 && low >= 0;
    if (usable) bytes[i / 2] = (unsigned char)(high << 4 | low);
  }
  /* The key's digits and bytes are wiped once the key holds them. */
  memset(text, 0, length);
  free(text);
  tovik_key* key = usable ? tovik_key_new(bytes, digits / 2) : NULL;
  memset(bytes, 0, sizeof bytes);
  if (key == NULL) {
    fprintf(stderr,
            "seal_c: the key file %s does not hold 8 to 112 hex digits\n",
            path);
  }
  return key;
}

int main(int argc, char** argv) {
  const char* key_file = NULL;
  int arg = 1;
  if (argc - arg >= 2 && strcmp(argv[arg], "--key-file") == 0) {
    key_file = argv[arg + 1];
    arg += 2;
  }
  if (argc - arg != 1) {
    fprintf(stderr,
            "usage: seal_c [--key-file FILE] "
            "seal|open|seal-compressed|open-compressed\n");
    return 2;
  }
  const char* operation = argv[arg];
  tovik_key* key = NULL;
  if (key_file != NULL && (key = read_key(key_file)) == NULL) return 2;

  size_t length;
  unsigned char* input = read_all(stdin, &length);
  if (input == NULL) {
    fprintf(stderr, "seal_c: cannot read standard input\n");
    tovik_key_free(key);
    return 1;
  }
  char* sealed = NULL;
  unsigned char* opened = NULL;
  size_t out_length = 0;
  int status;
  if (strcmp(operation, "seal") == 0) {
    status = tovik_seal(key, input, length, &sealed, &out_length);
  } else if (strcmp(operation, "open") == 0) {
    status = tovik_open(key, (const char*)input, length, &opened, &out_length);
  } else if (strcmp(operation, "seal-compressed") == 0) {
    status = tovik_seal_compressed(key, input, length, &sealed, &out_length);
  } else if (strcmp(operation, "open-compressed") == 0) {
    status = tovik_open_compressed(key, (const char*)input, length, &opened,
                                   &out_length);
  } else {
    fprintf(stderr, "seal_c: no operation %s\n", operation);
    free(input);
    tovik_key_free(key);
    return 2;
  }
  free(input);
  tovik_key_free(key);
  if (status != TOVIK_OK) {
    fprintf(stderr, "seal_c: %s\n", tovik_strerror(status));
    return 1;
  }
  const void* out = sealed != NULL ? (const void*)sealed : (const void*)opened;
  int written = fwrite(out, 1, out_length, stdout) == out_length;
  tovik_free(sealed);
  tovik_free(opened);
  return written && fflush(stdout) == 0 ? 0 : 1;
}
