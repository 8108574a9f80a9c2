#!/usr/bin/python3
"""Writes the sample workbook for the household import: the header row and two example households in
the ten columns the import reads, in the order and with the titles of the household list.

Run with Debian's interpreter (python3-xlwt): /usr/bin/python3 tools/import-sample/make_import_sample.py
"""
import os
import xlwt

HERE = os.path.dirname(os.path.abspath(__file__))
TARGET = os.path.join(HERE, '..', '..', 'resources', '导入模板', '住户信息导入格式.xls')

HEADER = ['序号', '户号', '户名', '区域名称', '楼栋名称', '所在单元', '联系电话', '面积', '物业费单价', '按面积算物业费']
ROWS = [
    [1, '1-1-101', '张三', '阳光花园', '1栋', '1单元', '13800000001', 89.5, 1.2, '是'],
    [2, '1-1-102', '李四', '阳光花园', '1栋', '1单元', '13800000002', 120, 1.2, '否'],
]


def main():
    book = xlwt.Workbook(encoding='utf-8')
    sheet = book.add_sheet('住户信息')
    bold = xlwt.easyxf('font: bold on')
    for column, title in enumerate(HEADER):
        sheet.write(0, column, title, bold)
        sheet.col(column).width = 256 * 14
    # the phone is text, so that a leading zero or a long number stays as typed
    for row, values in enumerate(ROWS, start=1):
        for column, value in enumerate(values):
            sheet.write(row, column, value)
    book.save(os.path.normpath(TARGET))


if __name__ == '__main__':
    main()
