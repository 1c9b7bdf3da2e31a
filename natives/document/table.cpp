// The natives of com.tavex.android.jnx.document.Table.

#include "vel/document/table.h"

#include <stdexcept>

#include "natives/support/handles.h"
#include "natives/support/java_values.h"
#include "natives/support/jni_base.h"
#include "vel/document/document.h"
#include "vel/document/errors.h"

using namespace tavex::natives;
using namespace tavex::vel::document;

namespace {

HandleField<Table> tableOf;
JavaClass integerClass;
jmethodID intValue;

jobject newRow(JNIEnv* env, const Table::Row& row) {
  return newList(env, ListClass::kArrayList, row,
                 [env](jint cell) { return integerClass.create(env, cell); });
}

Table::Row readRow(JNIEnv* env, jobject list) {
  Table::Row row(listSize(env, list));
  for (jint column = 0; column < std::ssize(row); ++column) {
    const LocalRef<jobject> cell = listItem(env, list, column);
    if (cell.get() == nullptr || !env->IsInstanceOf(cell.get(), integerClass.type())) {
      throw std::runtime_error(errors::kInvalidTableRow);
    }
    row[column] = checked(env, env->CallIntMethod(cell.get(), intValue));
  }
  return row;
}

}  // namespace

extern "C" {

JNIEXPORT jboolean JNICALL
Java_com_tavex_android_jnx_document_Table_nativeStaticInitializer(JNIEnv* env, jclass type) {
  return cacheIds(env, [&] {
    tableOf.bind(env, type, "m_ptr");
    integerClass = JavaClass(env, "java/lang/Integer", "(I)V");
    intValue = methodId(env, integerClass.type(), "intValue", "()I");
  });
}

JNIEXPORT jlong JNICALL Java_com_tavex_android_jnx_document_Table_nativeCreate__(JNIEnv* env,
                                                                                 jclass) {
  return guarded(env, [] { return newHandle<Table>(); });
}

JNIEXPORT jlong JNICALL Java_com_tavex_android_jnx_document_Table_nativeCreate__Ljava_lang_String_2(
    JNIEnv* env, jclass, jstring name) {
  return guarded(env, [&] { return newHandle<Table>(jstring_to_wstring(env, name)); });
}

JNIEXPORT jlong JNICALL Java_com_tavex_android_jnx_document_Table_nativeCreateCopy(JNIEnv* env,
                                                                                   jclass,
                                                                                   jlong source) {
  return guarded(env, [&] { return newHandle<Table>(fromHandle<Table>(source)); });
}

JNIEXPORT void JNICALL Java_com_tavex_android_jnx_document_Table_nativeDispose(JNIEnv* env,
                                                                               jobject self) {
  tableOf.dispose(env, self);
}

JNIEXPORT jstring JNICALL Java_com_tavex_android_jnx_document_Table_nativeGetName(JNIEnv* env,
                                                                                  jobject self) {
  return guarded(env, [&] { return wstring_to_jstring(env, tableOf(env, self).getName()); });
}

JNIEXPORT jint JNICALL Java_com_tavex_android_jnx_document_Table_nativeaddRow(JNIEnv* env,
                                                                              jobject self,
                                                                              jlong document,
                                                                              jobject row) {
  guarded(env,
          [&] { tableOf(env, self).addRow(fromHandle<Document>(document), readRow(env, row)); });
  return -1;  // Java has never been told the index of the new row.
}

JNIEXPORT jint JNICALL
Java_com_tavex_android_jnx_document_Table_nativeGetNumberOfRows(JNIEnv* env, jobject self) {
  return guarded(env, [&] { return tableOf(env, self).getNumberOfRows(); });
}

JNIEXPORT jint JNICALL
Java_com_tavex_android_jnx_document_Table_nativeGetNumberOfColumns(JNIEnv* env, jobject self) {
  return guarded(env, [&] { return tableOf(env, self).getNumberOfColumns(); });
}

JNIEXPORT jobject JNICALL Java_com_tavex_android_jnx_document_Table_nativeGetRow(JNIEnv* env,
                                                                                 jobject self,
                                                                                 jint index) {
  return guarded(env, [&] { return newRow(env, tableOf(env, self).getRow(index)); });
}

JNIEXPORT jobject JNICALL Java_com_tavex_android_jnx_document_Table_nativeGetRows(JNIEnv* env,
                                                                                  jobject self) {
  return guarded(env, [&] {
    return newList(env, ListClass::kArrayList, tableOf(env, self).getRows(),
                   [env](const Table::Row& row) { return newRow(env, row); });
  });
}

}  // extern "C"
